// SPDX-License-Identifier: BSD-2-Clause
#include "unlumpress.h"

#include "console.h"
#include "file_system.h"
#include "lmpz.h"
#include "wad.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct ArchiveCloser {
    void operator()(lmpz_archive* archive) const { lmpz_archive_close(archive); }
};
using ArchiveHandle = std::unique_ptr<lmpz_archive, ArchiveCloser>;

// Lumps are restored and verified on every core the library finds.
constexpr int kEveryCore = 0;

// What the library reports, as the restorer says it: the archive's own troubles name
// the archive, a lump's name the lump.
class Messages {
  public:
    Messages(std::ostream& out, const std::string& archiveName)
        : out_(out), archiveName_(archiveName) {}

    [[noreturn]] void FailOpening(size_t result) const {
        switch (lmpz_get_error_code(result)) {
        case LMPZ_ERROR_OPEN:
            Fail(out_, "Unable to open " + archiveName_ + "\n");
        case LMPZ_ERROR_READ:
        case LMPZ_ERROR_TOO_LARGE:
            Fail(out_, "Unable to read " + archiveName_ + "\n");
        default:
            FailWithName(result);
        }
    }

    // A failure of a whole-file call, at `lump` when it concerns one of the archive.
    [[noreturn]] void FailAt(const lmpz_archive* archive, size_t result, size_t lump) const {
        switch (lmpz_get_error_code(result)) {
        case LMPZ_ERROR_READ:
            Fail(out_, "Unable to read " + archiveName_ + "\n");
        case LMPZ_ERROR_WRITE:
            FailWriting(out_);
        case LMPZ_ERROR_MEMORY:
            Fail(out_, "Out of memory\n");
        default:
            if (lump >= lmpz_archive_count(archive)) {
                FailWithName(result);
            }
            Fail(out_, LumpLabel(archive, lump) + ": " + lmpz_error_name(result) + "\n");
        }
    }

    static std::string LumpLabel(const lmpz_archive* archive, size_t lump) {
        return "Lump " + std::to_string(lump) + " (" + lmpz_archive_name(archive, lump) + ")";
    }

  private:
    [[noreturn]] void FailWithName(size_t result) const {
        Fail(out_, archiveName_ + ": " + lmpz_error_name(result) + "\n");
    }

    std::ostream& out_;
    const std::string& archiveName_;
};

ArchiveHandle OpenArchive(const std::string& name, const Messages& messages) {
    lmpz_archive* archive = nullptr;
    const size_t result = lmpz_archive_open(&archive, name.c_str());
    if (lmpz_is_error(result)) {
        messages.FailOpening(result);
    }
    return ArchiveHandle(archive);
}

// Hands the WAD to the output stream; the library writes it in order, so that it may go
// to a pipe.
int WriteInOrder(void* opaque, uint64_t, const void* data, size_t size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(opaque)) == size ? 0 : 1;
}

void RestoreWad(const lmpz_archive* archive, const std::string& wadName, const char* type,
                const Messages& messages, std::ostream& out) {
    if (lmpz_is_error(lmpz_archive_wad_size(archive))) {
        Fail(out, "The WAD would be larger than 2 GiB\n");
    }
    ReplacingFile wad;
    if (!wad.Create(wadName)) {
        Fail(out, "Unable to create " + wadName + "\n");
    }
    const lmpz_io io{wad.Stream(), WriteInOrder, nullptr, nullptr};
    size_t lump = 0;
    const size_t result = lmpz_restore_wad(archive, type, kEveryCore, &io, &lump);
    if (lmpz_is_error(result)) {
        messages.FailAt(archive, result, lump);
    }
    if (!wad.Commit()) {
        FailWriting(out);
    }
    Print(out, "restored %zu lumps into %s\n", lmpz_archive_count(archive), wadName.c_str());
}

void OpenCheckedWad(WadFile& wad, const std::string& name, std::ostream& out) {
    FailOnProblem(out, wad.Open(name));
    FailOnProblem(out, wad.ReadHeader());
    FailOnProblem(out, wad.MagicProblem());
    FailOnProblem(out, wad.ReadDirectory());
}

// The lumps of the WAD as the library takes them: read on its threads.
std::vector<lmpz_lump> LumpsOf(const WadFile& wad) {
    std::vector<lmpz_lump> lumps;
    for (const WadEntry& entry : wad.Entries()) {
        lmpz_lump lump{};
        std::memcpy(lump.name, entry.name.data(), sizeof lump.name);
        lump.size = entry.size;
        lumps.push_back(lump);
    }
    return lumps;
}

int ReadWadLump(void* opaque, size_t index, void* bytes, size_t) {
    const auto& wad = *static_cast<const WadFile*>(opaque);
    return wad.ReadLump(wad.Entries()[index], static_cast<uint8_t*>(bytes)) ? 0 : 1;
}

// The first difference between archive and WAD, as the restorer words it.
std::string DifferenceText(const lmpz_archive* archive, const WadFile& wad, size_t result,
                           size_t lump, size_t byte) {
    const WadEntry& original = wad.Entries()[lump];
    lmpz_lump stored{};
    lmpz_archive_entry(archive, lump, &stored);
    switch (lmpz_get_error_code(result)) {
    case LMPZ_ERROR_NAME_DIFFERS:
        return std::string("name differs: WAD has ") + PrintableName(original.name).data();
    case LMPZ_ERROR_SIZE_DIFFERS:
        return "size differs: archive " + std::to_string(stored.size) + ", WAD " +
               std::to_string(original.size);
    case LMPZ_ERROR_DATA_DIFFERS:
        return "byte " + std::to_string(byte) + " differs";
    case LMPZ_ERROR_LUMP_SOURCE:
        return "read failed";
    default:
        return lmpz_error_name(result);
    }
}

void CheckArchive(const lmpz_archive* archive, const std::string& archiveName,
                  const std::string& wadName, const Messages& messages, std::ostream& out) {
    WadFile wad;
    OpenCheckedWad(wad, wadName, out);
    const std::vector<lmpz_lump> lumps = LumpsOf(wad);
    const lmpz_io io{&wad, nullptr, ReadWadLump, nullptr};
    size_t lump = 0;
    size_t byte = 0;
    const size_t result =
        lmpz_verify_wad(archive, lumps.data(), lumps.size(), kEveryCore, &io, &lump, &byte);
    switch (lmpz_get_error_code(result)) {
    case LMPZ_OK:
        Print(out, "%s matches %s\n", archiveName.c_str(), wadName.c_str());
        return;
    case LMPZ_ERROR_COUNT_DIFFERS:
        Fail(out, "Lump counts differ: archive " + std::to_string(lmpz_archive_count(archive)) +
                      ", WAD " + std::to_string(lumps.size()) + "\n");
    case LMPZ_ERROR_NAME_DIFFERS:
    case LMPZ_ERROR_SIZE_DIFFERS:
    case LMPZ_ERROR_DATA_DIFFERS:
    case LMPZ_ERROR_LUMP_SOURCE:
        Fail(out, Messages::LumpLabel(archive, lump) + ": " +
                      DifferenceText(archive, wad, result, lump, byte) + "\n");
    default:
        messages.FailAt(archive, result, lump);
    }
}

void PrintUsage(std::ostream& out) {
    out << "Lumpress archive restorer\n"
           "Usage: UNLUMPRESS [-pwad] <archive> <wadfile>   restore the WAD\n"
           "       UNLUMPRESS -verify <archive> <wadfile>   check the archive against the WAD\n";
}

} // namespace

int RunUnlumpress(const std::vector<std::string>& arguments, std::ostream& out) {
    const bool withOption = arguments.size() == 3;
    if ((arguments.size() != 2 && !withOption) ||
        (withOption && arguments[0] != "-verify" && arguments[0] != "-pwad")) {
        PrintUsage(out);
        return 1;
    }
    const std::string& archiveName = arguments[withOption ? 1 : 0];
    const std::string& wadName = arguments[withOption ? 2 : 1];
    const bool verify = withOption && arguments[0] == "-verify";
    return ExitStatusOf(out, [&] {
        const Messages messages(out, archiveName);
        const ArchiveHandle archive = OpenArchive(archiveName, messages);
        // Restoring over the archive would destroy it; checking it against itself would
        // read one file as both.
        if (NamesSameFile(wadName, archiveName)) {
            Fail(out, std::string("Archive and ") + (verify ? "WAD" : "output") +
                          " are the same file: " + wadName + "\n");
        }
        if (verify) {
            CheckArchive(archive.get(), archiveName, wadName, messages, out);
        } else {
            RestoreWad(archive.get(), wadName, withOption ? "PWAD" : "IWAD", messages, out);
        }
    });
}
