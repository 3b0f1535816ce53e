#pragma once
// The three files of a desk, found by these fixed names in the current folder.

namespace leavemsg {

inline constexpr const char* SplashImageFileName = "USR.SCR";
inline constexpr const char* MessageFileName = "MESSAGE.TXT";
inline constexpr const char* PasswordFileName = "PW.TXT";
// The wrong passwords given at the desk since the last right one, kept beside PW.TXT.
inline constexpr const char* PasswordFailureFileName = "PWFAIL.TXT";

}  // namespace leavemsg
