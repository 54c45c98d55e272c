// SPDX-License-Identifier: BSD-2-Clause
#include "wad_lumps.h"

#include <cstring>

namespace {

// What the callbacks of one call reach through lmpz_io's opaque pointer.
struct CallContext {
    // A reference, so the context must not outlive the WadFile; it is built on the stack for one
    // library call.
    const WadFile& wad;
    ArchiveOutput* output; // none when the call writes nothing
};

// Lump numbers need no translation, since the constructor adds one record per WAD entry, in the
// same order. The bool is turned into the library's convention: 0 for success, 1 for failure.
int ReadLump(void* opaque, size_t index, void* bytes, size_t) {
    const WadFile& wad = static_cast<const CallContext*>(opaque)->wad;
    return wad.ReadLump(wad.Entries()[index], static_cast<uint8_t*>(bytes)) ? 0 : 1;
}

// Only Compress passes this callback, and it sets output, so the pointer is used without a check.
int WriteArchivePiece(void* opaque, uint64_t offset, const void* data, size_t size) {
    return static_cast<CallContext*>(opaque)->output->WriteAt(offset, data, size) ? 0 : 1;
}

void ReportLumpWritten(void* opaque, size_t index, size_t storedSize) {
    static_cast<CallContext*>(opaque)->output->LumpWritten(index, storedSize);
}

} // namespace

WadLumps::WadLumps(const WadFile& wad) : wad_(wad) {
    lumps_.reserve(wad.Entries().size());
    for (const WadEntry& entry : wad.Entries()) {
        // Zeroes the fields not set below, data among them, as the bytes come through ReadLump
        // instead.
        lmpz_lump lump{};
        std::memcpy(lump.name, entry.name.data(), sizeof lump.name);
        lump.size = entry.size;
        lumps_.push_back(lump);
    }
}

size_t WadLumps::ArchiveBound() const {
    return lmpz_archive_bound(lumps_.data(), lumps_.size());
}

size_t WadLumps::Compress(bool fast, int threads, ArchiveOutput& output, size_t* failedLump) const {
    CallContext context{wad_, &output};
    const lmpz_io io{&context, WriteArchivePiece, ReadLump, ReportLumpWritten};
    return lmpz_write_archive(lumps_.data(), lumps_.size(), fast ? 1 : 0, threads, &io, failedLump);
}

size_t WadLumps::CompareWith(const lmpz_archive* archive, int threads, size_t* lump,
                             size_t* byte) const {
    CallContext context{wad_, nullptr};
    // Comparing writes nothing, so both output callbacks stay null and the context's null output
    // is never reached.
    const lmpz_io io{&context, nullptr, ReadLump, nullptr};
    return lmpz_verify_wad(archive, lumps_.data(), lumps_.size(), threads, &io, lump, byte);
}
