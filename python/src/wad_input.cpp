// SPDX-License-Identifier: BSD-2-Clause
#include "wad_input.h"

#include "values.h"

#include <cerrno>

namespace {

// A message of WadFile's steps as ValueError, without its line break.
void FailOnMessage(const std::string& path, const std::string& message) {
    if (!message.empty()) {
        // Cuts trailing line breaks only: "bad\n" has its last other character at index 2, so 3
        // characters stay.
        FailOnValue(path + ": " + message.substr(0, message.find_last_not_of('\n') + 1));
    }
}

} // namespace

WadInput::WadInput(const std::string& path) : path_(path) {
    // Cleared so that an older errno is not reported; EIO stands in when Open fails without
    // setting one.
    errno = 0;
    if (!file_.Open(path).empty()) {
        FailOnFile(errno != 0 ? errno : EIO, path);
    }
    FailOnMessage(path, file_.ReadHeader());
    FailOnMessage(path, file_.MagicMessage());
    FailOnMessage(path, file_.ReadDirectory());
    lumps_.emplace(file_);
}

std::string WadInput::Label(size_t index) const {
    // With 3 entries, indexes 0 to 2 get a lump label and 3 or more the path alone.
    if (index >= file_.Entries().size()) {
        return path_;
    }
    const LumpName& name = file_.Entries()[index].name;
    return path_ + ", " + LumpLabel(index, reinterpret_cast<const char*>(name.data()), name.size());
}
