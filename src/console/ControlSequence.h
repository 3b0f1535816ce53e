#pragma once
// The byte classes of an escape sequence, ESC [ parameters intermediates final (ECMA-48),
// shared by the key decoder and the reader of ANSI art.

namespace leavemsg {

constexpr bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }     // 0-9 : ; < = > ?
constexpr bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }  // blank ! " # ... /
constexpr bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }         // @ A-Z [ \ ] ^ _ ` a-z { | } ~
constexpr bool isPrivateMarker(unsigned char b) { return b >= 0x3C && b <= 0x3F; }     // < = > ?

}  // namespace leavemsg
