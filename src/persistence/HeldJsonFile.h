#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace VELMOR
{

/** A JSON file kept open for writing between refreshes of the same rows.

    A refresh that changes nothing another reader acts on (a heartbeat's new
    time) goes over the file's own bytes, with one write, and leaves the file
    open: no new file is made (a rename over a file makes ext4 write the new
    data out, and sleep for it), and nothing is closed, so the folder watches
    of other copies, which hear renames and closes after writing, are not
    woken. Whatever changes what the others read is written with
    JsonFile::write() instead, which they hear.

    Only for a file whose every reader and writer holds a lock the caller
    holds. Meant for one thread.
*/
class HeldJsonFile final
{
public:
    explicit HeldJsonFile (juce::File target);
    ~HeldJsonFile();

    /** Writes the value as JsonFile::write() would, over the file's bytes, the
        text followed by spaces up to the file's length (JSON ignores them), in
        a single write: a writer killed meanwhile leaves the old text or the
        new one. A text longer than the file may take the room the file has
        already (its last block), no more. Reopens the file when another file
        stands at its path now. Returns false, the file unchanged, when there
        is no regular file at the path (a link is not followed), the text needs
        more room, or the write fails: the caller then writes the file anew.
    */
    bool refresh (const juce::var& value);

    /** Closes the file (the folder's watchers hear it when it was written). */
    void release();

    const juce::File target;

private:
    bool holdsFileAtPath() const;
    bool reopen();

    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;

    JUCE_DECLARE_NON_COPYABLE (HeldJsonFile)
};

} // namespace VELMOR
