/*
 * Computes checksums through zlib, keeping zlib.h out of the header.
 */
#include "zip/ZipRecords.h"

#include <zlib.h>

std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t size) {
    // crc32_z takes a size_t length, where crc32's uInt could truncate.
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}
