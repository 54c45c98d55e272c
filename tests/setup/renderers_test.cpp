// SPDX-License-Identifier: BSD-2-Clause
// Discovery and release of the rendering plug-ins, through the real main dialog.
#include "renderer_fixture.h"

#include <cstring>

using namespace renderer_test;
using Strings = std::vector<std::string>;

namespace {

// Puts plug-in files into the host, runs the real main dialog over them and reads the shared event
// list for the order of loading, querying, cleanup and unloading. Opening the dialog discovers the
// plug-ins and closing it releases them, so a test that wants the two apart copies or clears the
// list while the dialog is open. Each list item carries a pointer to its plug-in's entry until the
// release sets it to null.
TEST_F(RendererTest, ListsTheAcceptingPluginsInEnumerationOrderAndReleasesThemInOrder) {
    struct PluginFile {
        const char* file;
        bool isLibrary;
        RendererApi api; // null: no "GorgeAPI" export
        const char* listedAs;
    };
    const PluginFile files[] = {
        {"alpha.dll", true, AcceptsWithCleanup, "alpha"},
        {"readme.dll", false, nullptr, nullptr}, // named like a DLL, does not load
        {"plain.dll", true, nullptr, nullptr},
        {"decline.dll", true, DeclinesWithCleanup, nullptr},
        {"Beta.DLL", true, Accepts, "Beta"},
        {".dll", true, AcceptsWithCleanup, ""},
        {"gamma.dll", true, AcceptsWithoutInfo, "gamma"}, // listed as one without options
        {"delta.dll", true, AcceptsWithoutOptions, "delta"},
        {"notes.txt", true, Accepts, nullptr}, // not enumerated, never loaded
    };
    Strings listed;
    for (const PluginFile& file : files) {
        if (file.isLibrary) {
            AddPlugin(file.file, file.api);
        } else {
            host::AddFile(file.file);
        }
        // Null means not listed; the empty string for ".dll" is not null, so an item with an empty
        // name is expected.
        if (file.listedAs) {
            listed.push_back(file.listedAs);
        }
    }

    Strings afterDiscovery;
    RunMainDialog([&](HWND dialog) {
        EXPECT_EQ(host::ComboItems(dialog, IDC_DLL), listed);
        afterDiscovery = Events();
    });

    // plain.dll has no export and is unloaded without a query. decline.dll refuses, yet the
    // cleanup it set still runs before its unloading.
    EXPECT_EQ(afterDiscovery,
              (Strings{"load alpha.dll", "query", "load plain.dll", "unload plain.dll",
                       "load decline.dll", "query", "cleanup", "unload decline.dll",
                       "load Beta.DLL", "query", "load .dll", "query", "load gamma.dll", "query",
                       "load delta.dll", "query"}));
    // Events are only appended, so what follows the copied part belongs to the release.
    Strings released(Events().begin() + static_cast<std::ptrdiff_t>(afterDiscovery.size()),
                     Events().end());
    EXPECT_EQ(released, (Strings{"cleanup", "unload alpha.dll", "unload Beta.DLL", "cleanup",
                                 "unload .dll", "unload gamma.dll", "unload delta.dll"}));
    EXPECT_EQ(host::LoadedLibraryCount(), 0);
    EXPECT_EQ(host::OpenSearchCount(), 0);
    EXPECT_TRUE(host::MessageBoxes().empty());
}

TEST_F(RendererTest, HandsThePluginAZeroedQueryThatStaysInTheEntry) {
    AddPlugin("soft.dll", Accepts);
    RunMainDialog([](HWND dialog) {
        // Checked inside the callback, because the entry is released when the dialog closes.
        const RendererEntry* entry = EntryOfItem(dialog, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, "soft");
        EXPECT_EQ(LastQuery().address, &entry->query);
        EXPECT_EQ(entry->query.info, &PublishedInfo());
    });
    // The export copied the query before filling in its answer, so info is null here although the
    // entry's own query has it set.
    const RendererQuery& seen = LastQuery().contents;
    // The two pointers in the record make the difference: 4 bytes each or 8.
    EXPECT_EQ(seen.size, sizeof(void*) == 4 ? 16u : 24u); // the record's own size
    EXPECT_EQ(seen.version, 0x00020000u);
    EXPECT_EQ(seen.cleanup, nullptr);
    EXPECT_EQ(seen.info, nullptr);
    EXPECT_EQ(LastQuery().reserved, 0);
}

TEST_F(RendererTest, AFolderWithoutPluginsLeavesTheListEmpty) {
    host::AddFile("notes.txt");
    AddPlugin("archive.dllx", Accepts);
    RunMainDialog([](HWND dialog) { EXPECT_TRUE(host::ComboItems(dialog, IDC_DLL).empty()); });
    // Not even a load is logged: archive.dllx only begins like a DLL's extension.
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(host::OpenSearchCount(), 0);
    EXPECT_TRUE(host::MessageBoxes().empty());
}

// The plug-in's key path "Software\Kettlewing\Varnix\<name>.dll" must fit 256
// bytes with its NUL: 27 + name + 4 + 1, so a name of 224 characters is the longest.
TEST_F(RendererTest, ANameTooLongForItsKeyIsNeitherLoadedNorListed) {
    // 27 + 224 + 4 + 1 is exactly 256; one more character makes 257.
    const std::string longest(224, 'n');
    const std::string tooLong(225, 't');
    AddPlugin(longest + ".dll", Accepts);
    AddPlugin(tooLong + ".dll", Accepts);
    RunMainDialog(
        [&](HWND dialog) { EXPECT_EQ(host::ComboItems(dialog, IDC_DLL), Strings{longest}); });
    // The longer name leaves no event at all, so it is turned down before loading.
    EXPECT_EQ(Events(),
              (Strings{"load " + longest + ".dll", "query", "unload " + longest + ".dll"}));
}

TEST_F(RendererTest, ReleasingTwiceReleasesOnce) {
    AddPlugin("alpha.dll", AcceptsWithCleanup);
    AddPlugin("beta.dll", AcceptsWithCleanup);
    RunMainDialog([](HWND dialog) {
        // Drops the discovery events, so the next check sees this release alone.
        Events().clear();
        ReleaseAllRenderers(dialog);
        EXPECT_EQ(Events(), (Strings{"cleanup", "unload alpha.dll", "cleanup", "unload beta.dll"}));
        // The null item data marks an entry as released, while the names stay in the list.
        EXPECT_EQ(EntryOfItem(dialog, 0), nullptr);
        EXPECT_EQ(EntryOfItem(dialog, 1), nullptr);
        EXPECT_EQ(host::ComboItems(dialog, IDC_DLL), (Strings{"alpha", "beta"}));
        Events().clear();
    });
    EXPECT_TRUE(Events().empty()); // the main dialog's own release found nothing left
}

TEST_F(RendererTest, ACachedTemplateIsFreedAfterTheLibraryIsUnloaded) {
    // Stays -1 if the unload hook never runs, which the check for 1 would catch.
    int blocksAtUnload = -1;
    // Built by hand instead of with AddPlugin, because the unload hook has to count blocks;
    // loading and unloading are therefore missing from the events below.
    host::Library library;
    library.exports[VARNIX_PLUGIN_API_NAME] = Export(AcceptsWithCleanup);
    library.onUnload = [&] { blocksAtUnload = host::LiveGlobalBlocks(); };
    host::AddFile("soft.dll", library);

    RunMainDialog([](HWND dialog) {
        host::QueueUser(host::PressEscape);
        host::Click(dialog, IDC_ADVANCED);
        EXPECT_EQ(host::LiveGlobalBlocks(), 1);
    });
    EXPECT_EQ(Events(), (Strings{"query", "cleanup"}));
    EXPECT_EQ(blocksAtUnload, 1);
    EXPECT_EQ(host::LiveGlobalBlocks(), 0);
    EXPECT_EQ(host::LoadedLibraryCount(), 0);
}

} // namespace
