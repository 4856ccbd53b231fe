// CRC-16/MODBUS, the check sum of the package files: polynomial 0x8005
// reflected (0xA001), initial value 0xFFFF, no final XOR. "123456789" gives
// 0x4B37; no bytes give 0xFFFF.
#pragma once

#include <cstddef>
#include <cstdint>

uint16_t CRC16(const unsigned char* data, size_t length);
