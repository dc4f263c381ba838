#include "automation/registry.h"

#include "framework/ascii_case.h"
#include "framework/file_exception.h"
#include "framework/file_read.h"
#include "framework/file_save.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::automation {

namespace {

// Tabs and line ends would break the one-entry-a-line file: they, and the
// escape character itself, are written as %XX.
std::string escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '\t':
            out += "%09";
            break;
        case '\n':
            out += "%0A";
            break;
        case '\r':
            out += "%0D";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string_view code = text.substr(i + 1, 2);
            if (code == "25" || code == "09" || code == "0A" || code == "0D") {
                out += code == "25" ? '%' : code == "09" ? '\t' : code == "0A" ? '\n' : '\r';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

Registry::Entries parse(std::string_view text)
{
    Registry::Entries entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos)
            continue;
        entries[unescape(line.substr(0, tab))] = unescape(line.substr(tab + 1));
    }
    return entries;
}

// No registry file made by people or programs comes near this; a larger one
// is refused before it is read.
constexpr std::uint64_t RegistryFileLimit = framework::kMebibyte;

// A missing file is an empty registry.
framework::FileContent registryContent(const std::string& path)
{
    try {
        return framework::readWholeFile(path, RegistryFileLimit);
    } catch (const framework::FileException& failure) {
        if (failure.osError() == ENOENT)
            return {};
        throw;
    }
}

void makeDirectories(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string directory = path.substr(0, slash);
        if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
            framework::throwFileException(errno, directory);
    }
}

// An exclusive lock on the registry file itself, made empty when missing,
// so that no file beside it is needed. An update may put a new file in its
// place: a lock that was taken on the file the name no longer stands for is
// taken again on the one it stands for now.
class RegistryLock
{
public:
    explicit RegistryLock(const std::string& registryPath)
    {
        for (;;) {
            fd_ = ::open(registryPath.c_str(), O_RDONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ < 0)
                framework::throwFileException(errno, registryPath);
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
            struct stat locked
            {
            };
            struct stat named
            {
            };
            if (::fstat(fd_, &locked) != 0 || ::stat(registryPath.c_str(), &named) != 0 ||
                (locked.st_dev == named.st_dev && locked.st_ino == named.st_ino))
                return;
            ::close(fd_);
        }
    }
    ~RegistryLock() { ::close(fd_); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

bool KeyLess::operator()(std::string_view a, std::string_view b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = framework::asciiLower(a[i]);
        const char y = framework::asciiLower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

std::string Registry::defaultPath()
{
    if (const char* explicitPath = std::getenv("MORVANE_REGISTRY"); explicitPath && *explicitPath)
        return explicitPath;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/morvane/registry";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/morvane/registry";
}

Registry::Registry(std::string path) : m_path(std::move(path)) {}

Registry::Entries Registry::load() const
{
    return parse(registryContent(m_path).text());
}

std::optional<std::string> Registry::value(std::string_view key) const
{
    Entries entries = load();
    auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

void Registry::update(const std::function<void(Entries&)>& change) const
{
    makeDirectories(m_path);
    RegistryLock lock(m_path);
    Entries entries = load();
    change(entries);
    std::string text = "# Morvane automation registry: key, a tab, its default value\n";
    for (const auto& [key, value] : entries)
        text += escape(key) + '\t' + escape(value) + '\n';
    framework::saveWholeFile(m_path, text);
}

} // namespace morvane::automation
