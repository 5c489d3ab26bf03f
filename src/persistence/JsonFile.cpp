#include "JsonFile.h"

#include "persistence/JsonText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VELMOR
{
namespace
{

JsonFile::SyncFunction syncFunction = ::fsync;

/** Syncs a descriptor, retrying when a signal interrupts it. */
bool syncDescriptor (int descriptor)
{
    for (;;)
    {
        if (syncFunction (descriptor) == 0)
            return true;

        if (errno != EINTR)
            return false;
    }
}

/** A file descriptor closed when it goes out of scope, unless closed before. */
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int descriptorToOwn) noexcept
        : descriptor (descriptorToOwn)
    {
    }
    ~ScopedDescriptor() { close(); }

    int get() const noexcept { return descriptor; }

    /** Closes the descriptor; false when closing reported an error (a write
        that failed only when its data reached the disk).
    */
    bool close() noexcept
    {
        if (descriptor < 0)
            return true;

        const auto result = ::close (descriptor);
        descriptor = -1;
        return result == 0;
    }

private:
    int descriptor;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

bool isRegularFileOfAtMost (const struct stat& info, size_t size) noexcept
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && (juce::uint64) info.st_size <= size;
}

/** The whole content of a regular file of at most `limit` bytes, or false.
    The file is opened without blocking, and only after it was seen to be a
    regular file; it is checked again once open, in case it was replaced.
*/
bool readRegularFile (const char* path, size_t limit, std::vector<char>& content)
{
    struct stat info;

    if (::stat (path, &info) != 0 || ! isRegularFileOfAtMost (info, limit))
        return false;

    const ScopedDescriptor file (::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (file.get() < 0 || ::fstat (file.get(), &info) != 0 || ! isRegularFileOfAtMost (info, limit))
        return false;

    // Room for one byte more than fstat found tells a file that grew since;
    // it may grow up to the limit, and one byte more tells it is too large.
    content.resize ((size_t) info.st_size + 1);
    size_t total = 0;

    while (total <= limit)
    {
        if (total == content.size())
            content.resize (juce::jmin (limit + 1, 2 * content.size()));

        const auto count = ::read (file.get(), content.data() + total, content.size() - total);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return false;

        if (count == 0)
            break;

        total += (size_t) count;
    }

    if (total > limit)
        return false;

    content.resize (total);
    return true;
}

/** Writes the bytes as the whole content of a new regular file at the path,
    in place of whatever was there (a temporary left by an interrupted save,
    or anything else but a folder); true only when every byte was written and
    the file closed without an error.
*/
bool writeRegularFile (const char* path, const char* data, size_t size, bool sync)
{
    ::unlink (path);

    ScopedDescriptor file (::open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));

    struct stat info;

    if (file.get() < 0 || ::fstat (file.get(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    for (size_t written = 0; written < size;)
    {
        const auto count = ::write (file.get(), data + written, size - written);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return false;

        written += (size_t) count;
    }

    if (::fstat (file.get(), &info) != 0 || info.st_size < 0 || (juce::uint64) info.st_size != size)
        return false;

    if (sync && ! syncDescriptor (file.get()))
        return false;

    return file.close();
}

/** Moves the file over the target in one step. An empty folder standing in
    the target's place is removed first, as juce::File::moveFileTo does; a
    folder with something in it stays and the move fails. (moveFileTo itself
    deletes any target before the move, leaving a moment without a file, and
    falls back to a copy when the rename fails.)
*/
bool putInPlace (const char* path, const char* target)
{
    if (std::rename (path, target) == 0)
        return true;

    return errno == EISDIR && ::rmdir (target) == 0 && std::rename (path, target) == 0;
}

/** Syncs a folder, so that a rename inside it survives a power cut. */
bool syncFolder (const juce::File& folder)
{
    const ScopedDescriptor descriptor (
        ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));

    return descriptor.get() >= 0 && syncDescriptor (descriptor.get());
}

} // namespace

void JsonFile::setSyncFunction (SyncFunction function) noexcept
{
    syncFunction = function != nullptr ? function : ::fsync;
}

juce::var JsonFile::read (const juce::File& file)
{
    std::vector<char> content;

    if (! readRegularFile (file.getFullPathName().toRawUTF8(), maximumSize, content))
        return {};

    return parse (content.data(), content.size());
}

bool JsonFile::isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool JsonFile::keepAside (const juce::File& file, const juce::File& copy)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    const auto* copyPath = copy.getFullPathName().toRawUTF8();
    struct stat info;

    if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size == 0)
        return false;

    ::unlink (copyPath);

    if (::link (path, copyPath) == 0)
        return true;

    return file.copyFileTo (copy);
}

juce::var JsonFile::parse (const char* data, size_t size)
{
    const auto text = JsonText::prepare (data, size);

    if (! text)
        return {};

    return juce::JSON::parse (*text);
}

bool JsonFile::write (const juce::File& target, const juce::var& value, const juce::File& temporary,
                      Durability durability)
{
    if (target.getParentDirectory().createDirectory().failed())
        return false;

    const auto text = toText (value);
    const auto* temporaryPath = temporary.getFullPathName().toRawUTF8();

    const auto synced = durability == Durability::synced;

    if (! writeRegularFile (temporaryPath, text.toRawUTF8(), text.getNumBytesAsUTF8(), synced) ||
        ! putInPlace (temporaryPath, target.getFullPathName().toRawUTF8()))
    {
        ::unlink (temporaryPath);
        return false;
    }

    return ! synced || syncFolder (target.getParentDirectory());
}

juce::String JsonFile::toText (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}

bool JsonFile::overwriteInPlace (const juce::File& target, const juce::var& value)
{
    const auto text = toText (value);
    const auto* data = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    ScopedDescriptor file (
        ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;

    if (file.get() < 0 || ::fstat (file.get(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    // The room is reserved before a byte is written: where it cannot be had,
    // the old text stays whole. A file system that cannot reserve says how
    // much room the file holds.
    const auto reserved = ::posix_fallocate (file.get(), 0, (off_t) juce::jmax ((size_t) 1, size));
    const auto cannotReserve = reserved == EOPNOTSUPP || reserved == EINVAL;

    if (reserved != 0 && ! (cannotReserve && (juce::uint64) size <= (juce::uint64) info.st_blocks * 512u))
        return false;

    for (size_t written = 0; written < size;)
    {
        const auto count = ::pwrite (file.get(), data + written, size - written, (off_t) written);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return false;

        written += (size_t) count;
    }

    while (::ftruncate (file.get(), (off_t) size) != 0)
        if (errno != EINTR)
            return false;

    return file.close();
}

bool JsonFile::write (const juce::File& target, const juce::var& value, Durability durability)
{
    return write (target, value, target.getSiblingFile (target.getFileName() + ".tmp-" + juce::Uuid().toString()),
                  durability);
}

} // namespace VELMOR
