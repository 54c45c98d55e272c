// SPDX-License-Identifier: BSD-2-Clause
// Readable names for the rows of parameterised tests: the row's `what`, in letters,
// digits and underscores.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    }
};
