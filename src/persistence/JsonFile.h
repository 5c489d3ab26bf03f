#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace VELMOR
{

/** The one way the program reads and writes its JSON files.

    Reading never blocks, never crashes and never trusts the file: anything
    that is not a regular file reads as missing, and a file that is too large,
    nested too deeply or not valid UTF-8 reads as malformed, before JUCE's
    parser sees its text. Writing reports the truth: true only when the whole
    new text is in place.
*/
class JsonFile
{
public:
    /** Files larger than this many bytes read as malformed. The program's files
        hold a few kilobytes; this leaves room for the rows of hundreds of copies.
    */
    static constexpr size_t maximumSize = 1 << 20;

    /** Whether a write waits until its text is on the disk. The user's own
        data (settings, calculator preferences) must survive a power cut; the
        occupancy rows and the global ghost command are rewritten every second
        or rebuilt at once, and only need to be whole.
    */
    enum class Durability
    {
        cached, /**< renamed into place; the system writes it out when it likes */
        synced  /**< the new file is synced before the rename, its folder after it */
    };

    /** Makes a descriptor's data durable (fsync). Tests put in their own to
        see which writes sync what; nullptr gives back ::fsync.
    */
    using SyncFunction = int (*) (int descriptor);
    static void setSyncFunction (SyncFunction function) noexcept;

    /** The parsed content of a file: an object or an array. A void var when
        there is no regular file at that path (missing, a folder, a pipe, a
        device, a dangling link; a link to a regular file is followed) or when
        the file is malformed: larger than maximumSize, not JSON, or refused by
        JsonText::prepare. A pipe or device is never opened for reading, so
        this never waits for a writer.
    */
    static juce::var read (const juce::File& file);

    /** True when a regular file stands at the path (a link to one is
        followed): one whose text read() may have found malformed, as opposed
        to nothing, a folder, a pipe or a device.
    */
    static bool isRegularFile (const juce::File& file);

    /** Keeps the current text of a regular file under another name before the
        file is replaced: the copy becomes a second name of the same text (a
        hard link), or, where links cannot be made, a copy of it. Whatever
        stood at the copy's path before is replaced. An empty file has no text
        to keep. Returns true when the text is kept.
    */
    static bool keepAside (const juce::File& file, const juce::File& copy);

    /** The parsed content of the bytes of a file, as read() gives it. */
    static juce::var parse (const char* data, size_t size);

    /** The text every write gives a value: one line of JSON, with no line
        break whose ending would need converting, numbers to 15 digits.
    */
    static juce::String toText (const juce::var& value);

    /** Writes a value as one line of JSON to the given temporary sibling, then
        puts the temporary in place of the target with a single rename, so a
        reader finds either the old file or the new one, never none and never
        a part of the new one. Creates missing folders first.

        Every write to the temporary, its final size (the text's length in
        UTF-8) and its closing are checked; a synced write also syncs the
        temporary before the rename and the folder after it, and reports
        false when either sync fails (the new text may then be in place, but
        is not known to be on the disk). Returns true only when the new file
        is in place; on any failure before the rename the temporary is
        removed, the target keeps its previous content and the result is false.
    */
    static bool write (const juce::File& target, const juce::var& value, const juce::File& temporary,
                       Durability durability = Durability::cached);

    /** Writes a value as one line of JSON over the file's own bytes, for
        when no new file can be made (the disk or the user's quota is full):
        the file's own space needs none. Only a file whose every reader and
        writer holds a lock the caller holds may be written so, since a
        reader that does not could see a part of the new text; a writer that
        dies meanwhile leaves a file that reads as malformed.

        The text is written only when the space it needs is the file's
        already (reserved first, so a failure leaves the old text whole);
        then the file is cut to the text's length. Returns true only when the
        new text is in place; false, the file unchanged, when there is no
        regular file there or no room.
    */
    static bool overwriteInPlace (const juce::File& target, const juce::var& value);

    /** The same through a temporary of this write's own, the target's name
        followed by ".tmp-" and a fresh UUID: writers of one file that run at
        the same moment (several copies, or a copy dying while it writes)
        never write into each other's temporary.
    */
    static bool write (const juce::File& target, const juce::var& value, Durability durability = Durability::cached);
};

} // namespace VELMOR
