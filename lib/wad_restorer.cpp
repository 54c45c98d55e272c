// SPDX-License-Identifier: BSD-2-Clause
#include "wad_restorer.h"

#include "failure.h"
#include "io_calls.h"
#include "ordered_work.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Lumps are restored and verified in batches of consecutive lumps, whose stored bytes are
// read at once and whose restored bytes are written at once, and which the threads take
// one at a time: a few large reads and writes and a few hand-offs between threads rather
// than some for every lump. A batch claims at most this many bytes of lumps, and its
// stored bytes span at most this many bytes of the archive, unless it holds one lump
// that claims more; what a batch reserves before decoding is therefore bounded, and a
// larger lump grows with what its stored bytes really decode to.
constexpr int64_t BatchBytes = int64_t{512} * 1024;
// Batches done wait to be written, or compared, on their own: at most this many more
// than the threads, so that memory stays a few batches or a few large lumps.
constexpr int64_t BatchesAhead = 2;

struct LumpBatch {
    size_t first;
    size_t end;
    int64_t storedBegin; // the span of the archive that holds the batch's stored bytes
    int64_t storedEnd;
    int64_t claimed; // bytes of the lumps with data, as their entries claim them

    bool OneLargeLump() const { return claimed > BatchBytes; }
};

bool JoinsBatch(const LumpBatch& batch, const ArchiveEntry& entry) {
    return batch.claimed == 0 ||
           (batch.claimed + entry.size <= BatchBytes && entry.dataOffset >= batch.storedBegin &&
            int64_t{entry.dataOffset} + entry.storedSize - batch.storedBegin <= BatchBytes);
}

// Every lump in one batch, in directory order. A lump without data, or whose entry is
// wrong (its work fails on it), joins any batch.
std::vector<LumpBatch> BatchesOf(const lmpz_archive& archive) {
    std::vector<LumpBatch> batches;
    for (size_t index = 0; index < archive.entries.size(); ++index) {
        const ArchiveEntry& entry = archive.entries[index];
        const bool hasData = entry.size > 0 && EntryError(archive, index) == LMPZ_OK;
        if (batches.empty() || (hasData && !JoinsBatch(batches.back(), entry))) {
            batches.push_back(LumpBatch{index, index, 0, 0, 0});
        }
        LumpBatch& batch = batches.back();
        batch.end = index + 1;
        if (hasData) {
            const int64_t storedEnd = int64_t{entry.dataOffset} + entry.storedSize;
            if (batch.claimed == 0) {
                batch.storedBegin = entry.dataOffset;
            }
            batch.storedEnd = std::max(batch.claimed == 0 ? 0 : batch.storedEnd, storedEnd);
            batch.claimed += entry.size;
        }
    }
    return batches;
}

// Memory that batches use again: each thread's buffer for stored bytes, and buffers of
// BatchBytes for restored batches, which a thread takes and the writer gives back. Memory
// fresh for every batch is faulted in and zeroed by the system page by page, which costs
// more than the reads and hand-offs that batches save.
class BatchMemory {
  public:
    explicit BatchMemory(int threads) : stored_(static_cast<size_t>(threads)) {}

    std::vector<uint8_t>& StoredBuffer(int worker) { return stored_[static_cast<size_t>(worker)]; }
    // A buffer that grew for one large lump is not kept.
    void KeepOnlySmall(int worker) {
        std::vector<uint8_t>& buffer = StoredBuffer(worker);
        if (buffer.capacity() > static_cast<size_t>(BatchBytes)) {
            buffer = std::vector<uint8_t>();
        }
    }
    std::unique_ptr<uint8_t[]> TakeRestored() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!restored_.empty()) {
                std::unique_ptr<uint8_t[]> bytes = std::move(restored_.back());
                restored_.pop_back();
                return bytes;
            }
        }
        return std::unique_ptr<uint8_t[]>(new uint8_t[BatchBytes]);
    }
    void GiveBack(std::unique_ptr<uint8_t[]> bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        restored_.push_back(std::move(bytes));
    }

  private:
    std::vector<std::vector<uint8_t>> stored_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<uint8_t[]>> restored_;
};

// The stored bytes of a batch, read at once into `buffer`; a failed read is the batch's
// first lump's.
class BatchStoredBytes {
  public:
    BatchStoredBytes(const lmpz_archive& archive, const LumpBatch& batch,
                     std::vector<uint8_t>& buffer)
        : batch_(batch) {
        try {
            bytes_ = ArchiveBytes(archive, batch.storedBegin, batch.storedEnd, buffer);
        } catch (const LmpzFailure& failure) {
            FailWith(failure.code, batch.first);
        }
    }
    const uint8_t* Of(const ArchiveEntry& entry) const {
        return bytes_ + (entry.dataOffset - batch_.storedBegin);
    }

  private:
    const LumpBatch& batch_;
    const uint8_t* bytes_ = nullptr;
};

// What the work on a batch gives: the lumps before `failedAt` are done, and `failure`,
// when set, is what went wrong with lump `failedAt`.
struct BatchOutcome {
    size_t failedAt = 0;
    std::exception_ptr failure;
};

// Runs `each(index, stored)` for every lump of the batch in order, `stored` the lump's
// stored bytes when it has data and a sound entry, until one throws.
template <class Each>
BatchOutcome ForEachLumpOf(const lmpz_archive& archive, const LumpBatch& batch,
                           std::vector<uint8_t>& storedBuffer, Each&& each) {
    BatchOutcome outcome{batch.first, nullptr};
    try {
        const BatchStoredBytes stored(archive, batch, storedBuffer);
        for (; outcome.failedAt < batch.end; ++outcome.failedAt) {
            const size_t index = outcome.failedAt;
            FailOn(EntryError(archive, index), index);
            const ArchiveEntry& entry = archive.entries[index];
            each(index, entry.size > 0 ? stored.Of(entry) : nullptr);
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// Runs `each(batch, worker)` for every batch on `threads` threads, and `inOrder(batch)` on the
// calling thread for every batch in directory order once its work is done.
template <class Each, class InOrder>
void ForEachBatchInOrder(const std::vector<LumpBatch>& batches, int threads, BatchMemory& memory,
                         Each&& each, InOrder&& inOrder) {
    OrderedWork work(
        batches.size(), threads, threads + BatchesAhead, [](size_t) { return 1; },
        [&](size_t index, int worker) {
            each(index, worker);
            memory.KeepOnlySmall(worker);
            return 1;
        });
    for (size_t i = 0; i < batches.size(); ++i) {
        work.Take(i);
        inOrder(i);
    }
}

// Where the restored WAD's data ends and its directory begins.
int64_t RestoredDataEnd(const lmpz_archive& archive) {
    int64_t end = WadHeader::Size;
    for (const ArchiveEntry& entry : archive.entries) {
        end += std::max(entry.size, 0);
    }
    return end;
}

void WriteWadHeader(const lmpz_archive& archive, const char* type, const lmpz_io& io) {
    WadHeader header{{}, archive.header.lumpCount, static_cast<int32_t>(RestoredDataEnd(archive))};
    std::memcpy(header.magic.data(), type, header.magic.size());
    uint8_t bytes[WadHeader::Size];
    header.Encode(bytes);
    WriteOut(io, 0, bytes, sizeof bytes);
}

// Lump `index` (its entry checked) restored from `stored`, its stored bytes: into `lump`,
// which has room for its size, or into bytes that grow with what they really decode to.
// Throws LmpzFailure with the lump's index for damage.
void RestoreStoredInto(const lmpz_archive& archive, size_t index, const uint8_t* stored,
                       uint8_t* lump) {
    const ArchiveEntry& entry = archive.entries[index];
    FailOn(RestoreLumpInto(lump, entry.size, stored, entry.storedSize), index);
}

void RestoreStored(const lmpz_archive& archive, size_t index, const uint8_t* stored,
                   LumpBytes& lump) {
    const ArchiveEntry& entry = archive.entries[index];
    FailOn(RestoreLump(lump, entry.size, stored, entry.storedSize), index);
}

// How the lump `index` of the archive, stored as `stored`, differs from the lump given
// for it, or LMPZ_OK; `byte` receives the first differing byte. The lump given is read
// first: its size is then known to be real, and the archive's lump is restored straight
// into a buffer of that size.
lmpz_error_code Difference(const lmpz_archive& archive, const LumpInput& input, size_t index,
                           const uint8_t* stored, size_t& byte) {
    const ArchiveEntry& entry = archive.entries[index];
    if (std::memcmp(entry.name.data(), input.lumps[index].name, entry.name.size()) != 0) {
        return LMPZ_ERROR_NAME_DIFFERS;
    }
    if (entry.size != input.Size(index)) {
        return LMPZ_ERROR_SIZE_DIFFERS;
    }
    if (entry.size <= 0) {
        return LMPZ_OK;
    }
    const auto size = static_cast<size_t>(entry.size);
    const std::unique_ptr<uint8_t[]> given(new uint8_t[size]);
    if (!input.Read(index, given.get())) {
        FailWith(LMPZ_ERROR_LUMP_SOURCE, index);
    }
    const std::unique_ptr<uint8_t[]> restored(new uint8_t[size]);
    RestoreStoredInto(archive, index, stored, restored.get());
    if (std::memcmp(restored.get(), given.get(), size) == 0) {
        return LMPZ_OK;
    }
    byte = static_cast<size_t>(
        std::mismatch(restored.get(), restored.get() + size, given.get()).first - restored.get());
    return LMPZ_ERROR_DATA_DIFFERS;
}

// The lumps of a batch restored end to end, those before `outcome.failedAt`.
struct RestoredBatch {
    LumpBytes bytes;
    BatchOutcome outcome;
};

// The lumps of a batch compared with those given; `byte` is the first differing byte of the
// lump that differs.
struct VerifiedBatch {
    BatchOutcome outcome;
    size_t byte = 0;
};

RestoredBatch RestoreBatch(const lmpz_archive& archive, const LumpBatch& batch, BatchMemory& memory,
                           int worker) {
    RestoredBatch restored;
    int64_t at = 0;
    const auto restore = [&](size_t index, const uint8_t* stored) {
        if (stored == nullptr) {
            return;
        }
        if (batch.OneLargeLump()) {
            RestoreStored(archive, index, stored, restored.bytes);
            return;
        }
        if (!restored.bytes.bytes) {
            restored.bytes = LumpBytes{memory.TakeRestored(), static_cast<int32_t>(batch.claimed)};
        }
        RestoreStoredInto(archive, index, stored, restored.bytes.bytes.get() + at);
        at += archive.entries[index].size;
    };
    restored.outcome = ForEachLumpOf(archive, batch, memory.StoredBuffer(worker), restore);
    return restored;
}

} // namespace

int64_t RestoredWadSize(const lmpz_archive& archive) {
    return RestoredDataEnd(archive) + int64_t{WadEntry::Size} * archive.header.lumpCount;
}

// Header, lump data in directory order with no gaps, directory at the end: every piece
// at a greater offset than the one before, so that the WAD may go to a pipe.
size_t RestoreWad(const lmpz_archive& archive, const char* type, int threads, const lmpz_io& io) {
    if (RestoredWadSize(archive) > INT32_MAX) {
        FailWith(LMPZ_ERROR_TOO_LARGE);
    }
    WriteWadHeader(archive, type, io);
    const std::vector<LumpBatch> batches = BatchesOf(archive);
    std::vector<RestoredBatch> restored(batches.size());
    std::vector<uint8_t> directory(archive.entries.size() * WadEntry::Size);
    int32_t offset = WadHeader::Size;
    BatchMemory memory(threads);
    ForEachBatchInOrder(
        batches, threads, memory,
        [&](size_t index, int worker) {
            restored[index] = RestoreBatch(archive, batches[index], memory, worker);
        },
        [&](size_t index) {
            RestoredBatch batch = std::move(restored[index]);
            const size_t first = batches[index].first;
            int32_t length = 0;
            for (size_t lump = first; lump < batch.outcome.failedAt; ++lump) {
                const ArchiveEntry& entry = archive.entries[lump];
                WadEntry{offset + length, entry.size, entry.name}.Encode(directory.data() +
                                                                         lump * WadEntry::Size);
                length += std::max(entry.size, 0);
            }
            WriteOut(io, offset, batch.bytes.begin(), static_cast<size_t>(length), first);
            offset += length;
            if (!batches[index].OneLargeLump() && batch.bytes.bytes) {
                memory.GiveBack(std::move(batch.bytes.bytes));
            }
            for (size_t lump = first; lump < batch.outcome.failedAt; ++lump) {
                ReportDone(io, lump, static_cast<size_t>(archive.entries[lump].storedSize));
            }
            if (batch.outcome.failure) {
                std::rethrow_exception(batch.outcome.failure);
            }
        });
    WriteOut(io, offset, directory.data(), directory.size());
    return static_cast<size_t>(offset) + directory.size();
}

// Lumps are compared as they are restored, on every thread; the first difference in
// directory order is the one reported.
size_t VerifyWad(const lmpz_archive& archive, const LumpInput& input, int threads, size_t* byte) {
    if (input.count != archive.entries.size()) {
        FailWith(LMPZ_ERROR_COUNT_DIFFERS, std::min(input.count, archive.entries.size()));
    }
    const std::vector<LumpBatch> batches = BatchesOf(archive);
    std::vector<VerifiedBatch> verified(batches.size());
    BatchMemory memory(threads);
    ForEachBatchInOrder(
        batches, threads, memory,
        [&](size_t index, int worker) {
            VerifiedBatch& batch = verified[index];
            const auto compare = [&](size_t lump, const uint8_t* stored) {
                FailOn(Difference(archive, input, lump, stored, batch.byte), lump);
            };
            batch.outcome =
                ForEachLumpOf(archive, batches[index], memory.StoredBuffer(worker), compare);
        },
        [&](size_t index) {
            const VerifiedBatch& batch = verified[index];
            for (size_t lump = batches[index].first; lump < batch.outcome.failedAt; ++lump) {
                ReportDone(*input.io, lump, static_cast<size_t>(archive.entries[lump].storedSize));
            }
            if (batch.outcome.failure) {
                if (byte != nullptr) {
                    *byte = batch.byte;
                }
                std::rethrow_exception(batch.outcome.failure);
            }
        });
    return input.count;
}
