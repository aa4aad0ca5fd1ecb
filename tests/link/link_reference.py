#!/usr/bin/env python3
"""Reference CRCs of the link tests, computed bit by bit apart from the library's table.

CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, not reflected, no final XOR.
Run: python3 tests/link/link_reference.py
"""


def crc16(data: bytes) -> int:
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


VECTORS = {
    "command 33": bytes([0x21]),
    "command 37, argument 1": bytes([0x25, 0x01]),
    "bytes 0..255": bytes(range(256)),
}

if __name__ == "__main__":
    for name, data in VECTORS.items():
        print(f"{name}: 0x{crc16(data):04X}")
