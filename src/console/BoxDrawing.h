#pragma once
// The code page 437 box-drawing characters the screens draw with.

namespace leavemsg::box {

inline constexpr char DoubleTopLeft = '\xC9';
inline constexpr char DoubleTopRight = '\xBB';
inline constexpr char DoubleBottomLeft = '\xC8';
inline constexpr char DoubleBottomRight = '\xBC';
inline constexpr char DoubleHorizontal = '\xCD';
inline constexpr char DoubleVertical = '\xBA';
inline constexpr char DoubleHorizontalSingleDown = '\xD1';
inline constexpr char DoubleVerticalSingleRight = '\xC7';
inline constexpr char DoubleVerticalSingleLeft = '\xB6';
inline constexpr char SingleVertical = '\xB3';
inline constexpr char SingleHorizontal = '\xC4';
inline constexpr char SingleBottomLeft = '\xC0';
inline constexpr char SingleBottomRight = '\xD9';

}  // namespace leavemsg::box
