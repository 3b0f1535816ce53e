#pragma once
// The files of a desk, found by these fixed names in the current folder.

namespace leavemsg {

inline constexpr const char* SplashImageFileName = "USR.SCR";
inline constexpr const char* MessageFileName = "MESSAGE.TXT";
inline constexpr const char* PasswordFileName = "PW.TXT";
// Added to MESSAGE.TXT's name for the file that keeps the bytes of a torn
// message cut off its end (MESSAGE.TXT.torn), so they are never just lost.
inline constexpr const char* TornTailSuffix = ".torn";
// The wrong passwords given at the desk since the last right one, kept beside PW.TXT.
inline constexpr const char* PasswordFailureFileName = "PWFAIL.TXT";
// The owner's status as set with leavemsg-admin status, shown on the desk's
// panel without asking at the desk.
inline constexpr const char* StatusFileName = "STATUS.TXT";

}  // namespace leavemsg
