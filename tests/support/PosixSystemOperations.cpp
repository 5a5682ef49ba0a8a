#include "tests/support/PosixSystemOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/FakeCharacterClass.h"
#include "tests/support/TempFolder.h"

bool PosixSystemOperations::IsLetterOrDigit(char16_t unit) {
    return FakeIsLetterOrDigit(unit);
}

std::u16string PosixSystemOperations::UpperCase(const std::u16string& text) {
    std::u16string upper = text;
    for (char16_t& unit : upper) {
        unit = FakeUpper(unit);
    }
    return upper;
}

bool PosixSystemOperations::Exists(const std::u16string& path) {
    struct stat info;
    return lstat(NativePath(path).c_str(), &info) == 0;
}

bool PosixSystemOperations::MakeFolder(const std::u16string& path) {
    return mkdir(NativePath(path).c_str(), 0777) == 0;
}

CopyResult PosixSystemOperations::CopySoundFile(const std::u16string& from,
                                                const std::u16string& to) {
    if (Exists(to)) {
        return CopyResult::DestinationExists;
    }
    std::error_code error;
    if (std::filesystem::copy_file(NativePath(from), NativePath(to), error)) {
        return CopyResult::Copied;
    }
    return error == std::errc::file_exists ? CopyResult::DestinationExists : CopyResult::Failed;
}

std::optional<SystemOperations::FileHandle> PosixSystemOperations::CreateOutputFile(
    const std::u16string& path) {
    const int file = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (file < 0) {
        return std::nullopt;
    }
    return file;
}

bool PosixSystemOperations::WriteBytes(FileHandle file, std::string_view bytes) {
    const ssize_t written = write(static_cast<int>(file), bytes.data(), bytes.size());
    return written >= 0 && static_cast<size_t>(written) == bytes.size();
}

bool PosixSystemOperations::CloseOutputFile(FileHandle file) {
    return close(static_cast<int>(file)) == 0;
}

bool PosixSystemOperations::RemoveFile(const std::u16string& path) {
    return unlink(NativePath(path).c_str()) == 0;
}

FileRead PosixSystemOperations::ReadInputFile(const std::u16string& path, std::uint64_t limit,
                                              std::string& bytes) {
    const int file = open(NativePath(path).c_str(), O_RDONLY);
    if (file < 0) {
        return FileRead::Failed;
    }
    struct stat info;
    FileRead result = FileRead::Failed;
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > limit) {
            result = FileRead::TooLarge;
        } else {
            bytes.assign(static_cast<size_t>(info.st_size), '\0');
            result = read(file, bytes.data(), bytes.size()) == info.st_size ? FileRead::Read
                                                                            : FileRead::Failed;
        }
    }
    close(file);
    return result;
}
