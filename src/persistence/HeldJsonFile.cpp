#include "HeldJsonFile.h"

#include "persistence/JsonFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VELMOR
{

HeldJsonFile::HeldJsonFile (juce::File targetToHold)
    : target (std::move (targetToHold))
{
}

HeldJsonFile::~HeldJsonFile()
{
    release();
}

void HeldJsonFile::release()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
}

bool HeldJsonFile::holdsFileAtPath() const
{
    struct stat info;

    return descriptor >= 0 && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
           && info.st_dev == device && info.st_ino == inode;
}

bool HeldJsonFile::reopen()
{
    release();

    const auto opened =
        ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;

    if (opened < 0)
        return false;

    if (::fstat (opened, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (opened);
        return false;
    }

    descriptor = opened;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

bool HeldJsonFile::refresh (const juce::var& value)
{
    if (! holdsFileAtPath() && ! reopen())
        return false;

    struct stat info;

    if (::fstat (descriptor, &info) != 0)
    {
        release();
        return false;
    }

    const auto text = JsonFile::toText (value);
    const auto size = text.getNumBytesAsUTF8();

    // A longer text may take only room the file has already (a time with
    // more digits than the last): where more is needed, the disk may be full.
    if ((juce::uint64) size > (juce::uint64) info.st_size && (juce::uint64) size > (juce::uint64) info.st_blocks * 512u)
        return false;

    std::string bytes (text.toRawUTF8(), size);

    if ((juce::uint64) size < (juce::uint64) info.st_size)
        bytes.append ((size_t) info.st_size - size, ' ');

    for (;;)
    {
        const auto written = ::pwrite (descriptor, bytes.data(), bytes.size(), 0);

        if (written == (ssize_t) bytes.size())
            return true;

        if (written < 0 && errno == EINTR)
            continue;

        // The file's own bytes need no room, so this is no full disk: a file
        // system gone wrong. Whatever reached the file is overwritten whole.
        release();
        return false;
    }
}

} // namespace VELMOR
