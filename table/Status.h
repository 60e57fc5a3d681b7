// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status codes and the error message that goes with a failed file operation.
#include <cstdint>
#include <string>
#include <utility>

namespace murvo {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// The outcome of a file operation: a status and, on failure, a message that names the
// file and the reason, ready to be shown to the user as it stands.
struct Status {
    HRESULT code = S_OK;
    std::string message;

    bool ok() const { return code == S_OK; }
    static Status Ok() { return {}; }
    static Status Fail(std::string why) { return {E_FAIL, std::move(why)}; }
};

}  // namespace murvo
