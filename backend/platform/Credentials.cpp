/*
 * Keeps one random secret per installation in a file and pairs it with the local user's id as
 * platform credentials. MakePlatformCredentials asks LoadOrCreateInstallSecret, which reads the
 * file and creates a new secret only if the old one is missing or damaged. A file that merely
 * cannot be read is left in place, since replacing it would change the identity of the
 * installation.
 */
#include "backend/platform/Credentials.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/service/Crypto.h"
#include "backend/service/Log.h"
#include "backend/service/Paths.h"

namespace backend {
namespace {

constexpr std::size_t kSecretBytes = 32;
// Two hex digits a byte: 32 bytes make 64 characters.
constexpr std::size_t kSecretHexLength = kSecretBytes * 2;

bool IsSecret(const std::string& text) {
    if (text.size() != kSecretHexLength) {
        return false;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Missing and Damaged lead to a new secret, Failed gives up, and Read supplies the stored one.
enum class ReadOutcome { Missing, Damaged, Failed, Read };

ReadOutcome ReadSecret(const std::filesystem::path& file, std::string& secret) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW makes open fail with ELOOP when the file is a symbolic link, which counts as
        // damaged.
        return errno == ENOENT ? ReadOutcome::Missing : (errno == ELOOP ? ReadOutcome::Damaged : ReadOutcome::Failed);
    }
    struct stat info {};
    // The limit leaves room for the 64 digits and trailing whitespace while keeping the read
    // within the buffer.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 256) {
        close(fd);
        return ReadOutcome::Damaged;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Log(LogLevel::Warning, "install secret was readable by others; now readable by the user only");
        fchmod(fd, S_IRUSR | S_IWUSR);
    }
    char buffer[257] = {};
    const auto size = read(fd, buffer, 256);
    close(fd);
    if (size < 0) {
        return ReadOutcome::Failed;
    }
    std::string text(buffer, static_cast<std::size_t>(size));
    // Drops the newline that WriteSecret appends, which would fail the length check.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    if (!IsSecret(text)) {
        return ReadOutcome::Damaged;
    }
    secret = text;
    return ReadOutcome::Read;
}

// Written beside the target and renamed over it, so a reader never sees half a secret.
bool WriteSecret(const std::filesystem::path& file, const std::string& secret) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    auto temporary = file;
    temporary += ".new";
    // A leftover from an interrupted run would make the O_EXCL open below fail.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return false;
    }
    const std::string text = secret + "\n";
    // Flushed before the rename, so the final name is not given to data still unwritten.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path DefaultInstallSecretPath() { return UserDataFolder() / "install-secret"; }

std::optional<std::string> LoadOrCreateInstallSecret(const std::filesystem::path& file) {
    std::string secret;
    switch (ReadSecret(file, secret)) {
        case ReadOutcome::Read: return secret;
        case ReadOutcome::Failed:
            Log(LogLevel::Error, "install secret cannot be read: " + std::string(std::strerror(errno)));
            return std::nullopt;
        case ReadOutcome::Damaged:
            Log(LogLevel::Warning, "install secret was damaged and is replaced");
            // Removes a symbolic link itself, not the file it points to.
            unlink(file.c_str());
            break;
        case ReadOutcome::Missing: break;
    }
    secret = RandomHex(kSecretBytes);
    if (!WriteSecret(file, secret)) {
        Log(LogLevel::Error, "install secret cannot be written");
        // A secret that could not be stored is not handed out, because the next run would produce
        // a different one.
        return std::nullopt;
    }
    return secret;
}

std::optional<PlatformCredentials> MakePlatformCredentials(const LocalUser& user,
                                                           const std::filesystem::path& secretFile) {
    // Without a user id no secret is read or created.
    if (user.Id.empty()) {
        return std::nullopt;
    }
    auto secret = LoadOrCreateInstallSecret(secretFile);
    if (!secret) {
        return std::nullopt;
    }
    return PlatformCredentials{user.Id, *secret};
}

}  // namespace backend
