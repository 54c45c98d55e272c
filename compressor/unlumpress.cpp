// SPDX-License-Identifier: BSD-2-Clause
#include "unlumpress.h"

#include "console.h"
#include "file_system.h"
#include "lmpz.h"
#include "wad.h"
#include "wad_lumps.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Parses the command line into one request and carries it out on one archive. RunUnlumpress
// answers usage, help and version itself and hands the other requests to RunOnArchive, which opens
// the archive first and then lists it, compares it with a WAD or restores a WAD from it. Library
// results come back as codes, and Messages turns the ones that are errors into text. Fail and the
// functions built on it do not return, so the code after a check may rely on the check having
// passed. The archive is closed by its handle.
struct ArchiveCloser {
    void operator()(lmpz_archive* archive) const { lmpz_archive_close(archive); }
};
using ArchiveHandle = std::unique_ptr<lmpz_archive, ArchiveCloser>;

// Lumps are restored and verified on every core the library finds.
constexpr int EveryCore = 0;

// What the library reports, as the restorer says it: the archive's own troubles name
// the archive, a lump's name the lump.
class Messages {
  public:
    Messages(std::ostream& out, const std::string& archiveName)
        : out_(out), archiveName_(archiveName) {}

    // The cases need no break because Fail does not return. A read error and an archive that is
    // too large share one message; codes without wording of their own get the library's name for
    // them.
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
            // An index at or past the count stands for no lump: with 3 lumps, index 2 is labelled
            // as a lump, while 3 makes the message name the archive. This also keeps LumpLabel
            // from asking for a name beyond the directory.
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
    // Held by reference, so the string passed to the constructor must outlive this object.
    // RunOnArchive passes the name in its arguments, which does.
    const std::string& archiveName_;
};

// A handle is made only from a successful open, since FailOpening does not return.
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
    // With an element size of 1, fwrite returns the number of bytes written, so a short write
    // gives 1, the failure status, and an empty piece gives 0. The offset parameter is left
    // unnamed because the pieces arrive in order.
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(opaque)) == size ? 0 : 1;
}

// "1 lump", "2 lumps".
std::string Counted(size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void WriteRestoredWad(const lmpz_archive* archive, const std::string& wadName, const char* type,
                      const Messages& messages, std::ostream& out) {
    // Asked before Create, so that a WAD too large to write fails before any output is begun.
    if (lmpz_is_error(lmpz_archive_wad_size(archive))) {
        Fail(out, "The WAD would be larger than 2 GiB\n");
    }
    ReplacingFile wad;
    if (!wad.Create(wadName)) {
        Fail(out, "Unable to create " + wadName + "\n");
    }
    // The stream travels as the opaque pointer that WriteInOrder casts back to a FILE, so the two
    // must be changed together.
    const lmpz_io io{wad.Stream(), WriteInOrder, nullptr, nullptr};
    size_t lump = 0;
    const size_t result = lmpz_restore_wad(archive, type, EveryCore, &io, &lump);
    if (lmpz_is_error(result)) {
        messages.FailAt(archive, result, lump);
    }
    // Reached only when the whole WAD was restored, as FailAt does not return. The success line is
    // printed after Commit, because Commit itself can still fail.
    if (!wad.Commit()) {
        FailWriting(out);
    }
    Print(out, "restored %s into %s\n", Counted(lmpz_archive_count(archive), "lump").c_str(),
          wadName.c_str());
}

// Each step uses what the one before it read, so the order is fixed. Checking the magic before the
// directory makes a file of another kind fail as such, not with a complaint about a directory it
// never had.
void OpenCheckedWad(WadFile& wad, const std::string& name, std::ostream& out) {
    FailOnMessage(out, wad.Open(name));
    FailOnMessage(out, wad.ReadHeader());
    FailOnMessage(out, wad.MagicMessage());
    FailOnMessage(out, wad.ReadDirectory());
}

// The first difference between archive and WAD, as the restorer words it.
std::string DifferenceText(const lmpz_archive* archive, const WadFile& wad, size_t result,
                           size_t lump, size_t byte) {
    // `lump` must be an index that the WAD has, so this is called only for the codes that concern
    // a single lump, not for differing counts.
    const WadEntry& original = wad.Entries()[lump];
    lmpz_lump stored{};
    lmpz_archive_entry(archive, lump, &stored);
    switch (lmpz_get_error_code(result)) {
    case LMPZ_ERROR_NAME_DIFFERS:
        // PrintableName returns a temporary; its characters are copied into the string before the
        // statement ends.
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
    const WadLumps lumps(wad);
    size_t lump = 0;
    size_t byte = 0;
    const size_t result = lumps.CompareWith(archive, EveryCore, &lump, &byte);
    switch (lmpz_get_error_code(result)) {
    case LMPZ_OK:
        Print(out, "%s matches %s\n", archiveName.c_str(), wadName.c_str());
        return;
    // Kept apart from the differences below because it concerns no single lump, so there is no
    // label to print.
    case LMPZ_ERROR_COUNT_DIFFERS:
        Fail(out, "Lump counts differ: archive " + std::to_string(lmpz_archive_count(archive)) +
                      ", WAD " + std::to_string(lumps.Count()) + "\n");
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

// ---------------------------------------------------------------------------------------
// -list: the directory as a table.

// A name as one word that tells its bytes: printable ASCII as it is, a backslash
// doubled, and the space and every other byte as \xHH.
std::string ListedName(const char* name) {
    std::string listed;
    for (; *name != 0; ++name) {
        // Without the unsigned type, a byte of 0x80 or more could be negative and print as more
        // than two hex digits.
        const auto byte = static_cast<unsigned char>(*name);
        if (byte == '\\') {
            listed += "\\\\";
        } else if (byte > ' ' && byte < 0x7F) {
            listed += static_cast<char>(byte);
        } else {
            // Room for the backslash, the x, two digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            listed += escaped;
        }
    }
    return listed;
}

// The saving in percent as Lumpress prints it, or "-" for no data.
std::string SavedText(uint64_t size, uint64_t storedSize) {
    if (size == 0) {
        return "-";
    }
    // The division is unsigned and the subtraction signed, so a lump that grew gives a negative
    // saving: size 3 stored as 4 is 400 / 3 = 133, hence -33%. Dropping the remainder rounds the
    // saving up: size 3 stored as 2 is 66, hence 34%.
    const int64_t saved = 100 - static_cast<int64_t>(storedSize * 100 / size);
    return std::to_string(saved) + "%";
}

// The columns of a listing: the index and the name as wide as the widest of them (at
// least as wide as their headings), the sizes wide enough for any lump.
struct ListingColumns {
    int index;
    int name;
};

// Takes every cell as text, so that the heading goes through the same format as the lumps and
// lines up with them. The index and the numbers are set to the right, the name to the left.
void PrintListingRow(std::ostream& out, const ListingColumns& columns, const std::string& index,
                     const std::string& name, const std::string& size,
                     const std::string& storedSize, const std::string& saved) {
    Print(out, "%*s  %-*s  %10s  %10s  %5s\n", columns.index, index.c_str(), columns.name,
          name.c_str(), size.c_str(), storedSize.c_str(), saved.c_str());
}

void ListArchive(const lmpz_archive* archive, std::ostream& out) {
    const size_t count = lmpz_archive_count(archive);
    std::vector<std::string> names;
    // The digits of the count are enough for every index, the last being count - 1. The name
    // column starts at 8 and grows in the loop, since escapes lengthen a name: three spaces become
    // 12 characters.
    ListingColumns columns{static_cast<int>(std::to_string(count).size()), 8};
    columns.index = std::max(columns.index, 4);
    for (size_t i = 0; i < count; ++i) {
        names.push_back(ListedName(lmpz_archive_name(archive, i)));
        columns.name = std::max(columns.name, static_cast<int>(names.back().size()));
    }
    // Printed only after the first loop has seen every name, because the column widths must be
    // final before the first row.
    PrintListingRow(out, columns, "Lump", "Name", "Size", "Stored", "Saved");
    uint64_t totalSize = 0;
    uint64_t totalStored = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t size = lmpz_archive_size(archive, i);
        const size_t stored = lmpz_archive_stored_size(archive, i);
        totalSize += size;
        totalStored += stored;
        PrintListingRow(out, columns, std::to_string(i), names[i], std::to_string(size),
                        std::to_string(stored), SavedText(size, stored));
    }
    // Covers the index column, the two spaces between and the name column, such as 4 + 2 + 8 = 14,
    // so that the totals stand under their columns.
    const int labelWidth = columns.index + 2 + columns.name;
    // The total saving comes from the sums, not from the percentages of the rows: 100 stored as 50
    // and 900 stored as 900 give 950 of 1000, so 5% rather than the mean of 25%.
    Print(out, "%-*s  %10s  %10s  %5s\n", labelWidth, Counted(count, "lump").c_str(),
          std::to_string(totalSize).c_str(), std::to_string(totalStored).c_str(),
          SavedText(totalSize, totalStored).c_str());
}

// ---------------------------------------------------------------------------------------
// The command line.

struct Arguments {
    enum class Request { Usage, Help, Version, Restore, Verify, List };
    // Stays Usage for any words that ParseArguments does not recognise.
    Request request = Request::Usage;
    std::string archive;
    std::string wad;
    const char* type = "IWAD"; // of the WAD restored
};

Arguments ParseArguments(const std::vector<std::string>& words) {
    Arguments parsed;
    if (words.size() == 1) {
        if (words[0] == "--help" || words[0] == "-h") {
            parsed.request = Arguments::Request::Help;
        } else if (words[0] == "--version") {
            parsed.request = Arguments::Request::Version;
        }
    } else if (words.size() == 2 && words[0] == "-list") {
        // This form is tested before the general one with two words, which would otherwise take
        // -list for the name of an archive.
        parsed.request = Arguments::Request::List;
        parsed.archive = words[1];
    } else if (words.size() == 2) {
        parsed.request = Arguments::Request::Restore;
        parsed.archive = words[0];
        parsed.wad = words[1];
    } else if (words.size() == 3 && (words[0] == "-verify" || words[0] == "-pwad")) {
        const bool verify = words[0] == "-verify";
        parsed.request = verify ? Arguments::Request::Verify : Arguments::Request::Restore;
        parsed.type = verify ? "IWAD" : "PWAD";
        parsed.archive = words[1];
        parsed.wad = words[2];
    }
    return parsed;
}

void PrintUsage(std::ostream& out) {
    out << "Lumpress archive restorer\n"
           "Usage: UNLUMPRESS [-pwad] <archive> <wadfile>   restore the WAD\n"
           "       UNLUMPRESS -verify <archive> <wadfile>   check the archive against the WAD\n";
}

void PrintHelp(std::ostream& out) {
    PrintUsage(out);
    out << "       UNLUMPRESS -list <archive>               list the lumps of the archive\n"
           "\n"
           "Options:\n"
           "  -pwad       write a PWAD (an add-on) rather than an IWAD\n"
           "  -verify     compare every lump of the archive with the WAD's; write nothing\n"
           "  -list       print each lump's index, name, size, stored size and saving,\n"
           "              then the totals\n"
           "  -h, --help  print this help and exit\n"
           "  --version   print the version and exit\n";
}

// Restoring over the archive would destroy it; checking it against itself would read
// one file as both.
void RefuseWadThatIsArchive(const Arguments& arguments, std::ostream& out) {
    if (NamesSameFile(arguments.wad, arguments.archive)) {
        const bool verify = arguments.request == Arguments::Request::Verify;
        Fail(out, std::string("Archive and ") + (verify ? "WAD" : "output") +
                      " are the same file: " + arguments.wad + "\n");
    }
}

void RunOnArchive(const Arguments& arguments, std::ostream& out) {
    const Messages messages(out, arguments.archive);
    const ArchiveHandle archive = OpenArchive(arguments.archive, messages);
    // Listing leaves before the check below, as it has no WAD name to compare.
    if (arguments.request == Arguments::Request::List) {
        ListArchive(archive.get(), out);
        return;
    }
    // Must come before WriteRestoredWad, which would put its output in the archive's place.
    RefuseWadThatIsArchive(arguments, out);
    if (arguments.request == Arguments::Request::Verify) {
        CheckArchive(archive.get(), arguments.archive, arguments.wad, messages, out);
    } else {
        WriteRestoredWad(archive.get(), arguments.wad, arguments.type, messages, out);
    }
}

} // namespace

int RunUnlumpress(const std::vector<std::string>& arguments, std::ostream& out) {
    const Arguments parsed = ParseArguments(arguments);
    switch (parsed.request) {
    case Arguments::Request::Usage:
        // Unrecognised words count as a failure and give 1, while help that was asked for gives 0.
        PrintUsage(out);
        return 1;
    case Arguments::Request::Help:
        PrintHelp(out);
        return 0;
    case Arguments::Request::Version:
        out << "unlumpress " LMPZ_VERSION_STRING "\n";
        return 0;
    default:
        // Restore, Verify and List all run here, so a failure anywhere in them becomes the exit
        // status at this one place.
        return ExitStatusOf(out, [&] { RunOnArchive(parsed, out); });
    }
}
