#pragma once

#include <cstdint>

namespace communicate {

// How a command leaves: the class in the top byte, the protocol version in the low byte, flags.
using CommandSendType = uint32_t;

constexpr CommandSendType CST_CLASS_UDP = 0x70000000;
constexpr CommandSendType CST_CLASS_TCP = 0x71000000;
constexpr CommandSendType CST_FLAG_PROXY = 0x1000;
constexpr CommandSendType CST_FLAG_GET = 0x2000;
constexpr CommandSendType CST_FLAG_KEEP_ALIVE = 0x4000;
constexpr CommandSendType CST_VERSION_ENVELOPE = 1;
constexpr CommandSendType CST_VERSION_PLAIN_HTTP = 0x80;

constexpr bool CommandIsClass(CommandSendType type, CommandSendType cls) { return (type & 0xFF000000u) == cls; }
constexpr bool CommandIsVersion(CommandSendType type, uint32_t version) { return (type & 0xFFu) == version; }
constexpr bool CommandHasFlag(CommandSendType type, CommandSendType flag) { return (type & flag) == flag; }
constexpr bool CommandHasMask(CommandSendType type, uint32_t mask, uint32_t value) { return (type & mask) == value; }

} // namespace communicate
