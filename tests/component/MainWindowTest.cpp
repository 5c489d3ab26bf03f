/*
 * Checks the main window from outside: where it opens, how it turns a requested rectangle into its
 * bounds, which clicks and keys it takes, and how it starts and stops its engine. The fixture owns
 * one window at a time and feeds it a display list through the static source in DisplayList, so
 * the list has to be set before the window is made. Tests about rectangles stop the engine first
 * and then move the window by hand. The others drive the present calls, or the engine itself, and
 * read the result from the content, the engine state or the JSON files on disk.
 */
#include "app/MainWindow.h"
#include "EngineAccess.h"
#include "MouseEvents.h"
#include "VELMORContentAccess.h"
#include "app/ApplicationDescriptor.h"
#include "content/VELMORContent.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/DisplayList.h"
#include "persistence/JsonFile.h"
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

/** A real main window (in the test's X server) over a display list of the
    test's own.
*/
class MainWindowFixture : public ::testing::Test
{
protected:
    // The second rectangle is the area the window is kept inside: it starts at y 30 and ends at
    // 1080, which the expected rectangles below rely on.
    void SetUp() override { useDisplays ({ { { 0, 0, 1920, 1080 }, { 0, 30, 1920, 1050 }, 1.0 } }); }

    void TearDown() override
    {
        // The window goes first, while the test's display list is still in place. The source is
        // static, so leaving it set would carry this list into the next test.
        window.reset();
        DisplayList::setSourceForTesting ({});
    }

    void useDisplays (std::vector<DisplayList::Display> displays)
    {
        // The lambda holds its own copy of the vector, because the source is called long after
        // this function has returned.
        DisplayList::setSourceForTesting ([displays] { return DisplayList (displays); });
    }

    MainWindow& makeWindow()
    {
        // The new window is built before the assignment deletes the old one. A test that makes
        // several windows has to reset the pointer in between, or two would be alive at once. The
        // returned reference ends with that reset.
        window = std::make_unique<MainWindow>();
        return *window;
    }

    /** The window, with its engine stopped once it has placed it, for tests
        that put the window where the engine would: a running engine gives
        the window back the size it asked for itself.
    */
    MainWindow& makeWindowPlacedByHand()
    {
        makeWindow().getEngine()->shutdown();
        return *window;
    }

    /** Puts the window at a rectangle without anchoring and shows a face. */
    void placeAt (juce::Rectangle<int> bounds, ContentMode mode)
    {
        // On the transition face a requested rectangle is taken as it is, so the window lands
        // exactly on the given bounds. The wanted face is set only afterwards, since setting it
        // earlier could anchor this move to the previous position.
        window->getContent()->setMode (ContentMode::transition, {});
        window->setWindowBounds (bounds);
        window->getContent()->setMode (mode, {});
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ (window->getBounds(), bounds);
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F (MainWindowFixture, OpensBorderlessAtTheDefaultRectangleShowingTheCalculator)
{
    auto& w = makeWindow();

    EXPECT_EQ (w.getName(), "VELMOR Calculator");
    // No message loop has run since construction, so the window must already be placed when its
    // constructor returns.
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (100, 100, 420, 620));
    EXPECT_TRUE (w.isVisible());
    EXPECT_TRUE (w.isAlwaysOnTop());
    EXPECT_FALSE (w.isOpaque());
    EXPECT_FALSE (w.isUsingNativeTitleBar());
    EXPECT_EQ (w.getTitleBarHeight(), 0);
    EXPECT_FALSE (w.isResizable());
    EXPECT_EQ (w.getContent()->getMode(), ContentMode::application);
    EXPECT_TRUE (w.getContent()->getBounds().getWidth() > 400);
}

// The position of the request is ignored when the calculator widens. The right edge and top come
// from the current window, the size from the request, and the result is then pushed into the user
// area.
TEST_F (MainWindowFixture, WideningTheCalculatorKeepsTheRightEdgeAndTopInsideTheUserArea)
{
    auto& w = makeWindowPlacedByHand();

    struct Case
    {
        juce::Rectangle<int> current, requested, expected;
    };

    // First row: the right edge is 1000 + 420 = 1420, so x becomes 1420 - 640 = 780. Second: 520 -
    // 640 = -120 is moved to 0. Third: the bottom would be 500 + 700 = 1200, so y moves up to 1080
    // - 700 = 380. Fourth: 2000 x 1200 exceeds the area and is cut to 1920 x 1050 at its corner.
    const Case cases[]{
        { { 1000, 100, 420, 620 }, { 0, 0, 640, 620 }, { 780, 100, 640, 620 } },
        { { 100, 100, 420, 620 }, { 900, 500, 640, 620 }, { 0, 100, 640, 620 } },
        { { 1400, 500, 420, 620 }, { 0, 0, 640, 700 }, { 1180, 380, 640, 700 } },
        { { 1000, 10, 420, 620 }, { 0, 0, 2000, 1200 }, { 0, 30, 1920, 1050 } },
    };

    for (const auto& c : cases)
    {
        placeAt (c.current, ContentMode::application);
        w.setWindowBounds (c.requested);
        EXPECT_EQ (w.getBounds(), c.expected) << c.current.toString() << " -> " << c.requested.toString();
    }
}

TEST_F (MainWindowFixture, OtherChangesTakeTheRequestedRectangleUnchanged)
{
    auto& w = makeWindowPlacedByHand();

    struct Case
    {
        ContentMode mode;
        juce::Rectangle<int> requested;
    };

    // From a 640-wide window: same width, narrower on the calculator, wider
    // on a panel, anything on the transition and ghost faces.
    const Case cases[]{
        { ContentMode::application, { 3000, -50, 640, 500 } }, { ContentMode::application, { 5, 5, 420, 620 } },
        { ContentMode::settings, { 900, 900, 800, 620 } },     { ContentMode::palette, { -300, 7, 700, 620 } },
        { ContentMode::transition, { 1, 2, 30, 40 } },         { ContentMode::ghost, { 4000, 10, 900, 620 } },
    };

    for (const auto& c : cases)
    {
        placeAt ({ 500, 200, 640, 620 }, c.mode);
        // Nothing is pulled back onto the display here: x 3000 or y -50 is kept although the
        // display ends at 1920 and starts at 0.
        w.setWindowBounds (c.requested);
        EXPECT_EQ (w.getBounds(), c.requested) << (int) c.mode << " " << c.requested.toString();
    }
}

TEST_F (MainWindowFixture, NarrowingAPanelIsAnchoredAndUsesTheDisplayOfTheCurrentWindow)
{
    useDisplays ({ { { 0, 0, 1000, 800 }, { 0, 0, 1000, 800 }, 1.0 },
                   { { 1000, 0, 1000, 800 }, { 1000, 100, 1000, 700 }, 1.0 } });
    auto& w = makeWindowPlacedByHand();

    // Mostly on the left display; the narrower panel would lie on the right one.
    placeAt ({ 300, 20, 1000, 600 }, ContentMode::settings);
    // The right edge is 1300, so anchoring gives x 880, of which 300 pixels lie on the right
    // display and 120 on the left. The window now has 700 of its 1000 pixels on the left, so that
    // display counts and x is moved to 1000 - 420 = 580. Choosing the right one would also have
    // pushed y from 20 to 100.
    w.setWindowBounds ({ 1500, 400, 420, 620 });
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (580, 20, 420, 620));

    placeAt ({ 800, 150, 1000, 600 }, ContentMode::palette);
    // Now 800 of the 1000 pixels are on the right display. The right edge 1800 gives x 1380, and y
    // 150 already lies below that area's top of 100.
    w.setWindowBounds ({ 0, 0, 420, 500 });
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (1380, 150, 420, 500));

    // The window exists already, so this also shows that the display list is read again for each
    // change of bounds.
    useDisplays ({});
    placeAt ({ 300, -40, 1000, 600 }, ContentMode::settings);
    w.setWindowBounds ({ 0, 0, 420, 620 });
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (880, -40, 420, 620)) << "no displays: anchored, not constrained";
}

TEST_F (MainWindowFixture, StaysNonResizableWithWideLimits)
{
    auto& w = makeWindow();
    // The request is ignored: the window must still say that it is not resizable, while its
    // constrainer keeps the limits below.
    w.setWindowResizable (true);

    EXPECT_FALSE (w.isResizable());
    auto* constrainer = w.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1);
    EXPECT_EQ (constrainer->getMinimumHeight(), 1);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1600);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
}

TEST_F (MainWindowFixture, GhostWithoutBorderClaimsOnlyItsLabel)
{
    auto& w = makeWindow();
    Settings labelOnly;
    labelOnly.borderEnabled = false;
    w.presentGhost (labelOnly, "Calculator");

    auto* content = w.getContent();
    // The label's bounds are relative to the content, while hitTest takes window coordinates, so
    // the content's position is added.
    const auto label = content->ghostLabelHitBounds() + content->getPosition();

    EXPECT_TRUE (w.hitTest (label.getX(), label.getY()));
    // The right and bottom edges are one pixel past the label, so these two points must fall
    // through to whatever lies behind.
    EXPECT_FALSE (w.hitTest (label.getRight(), label.getY()));
    EXPECT_FALSE (w.hitTest (label.getX(), label.getBottom()));
    EXPECT_FALSE (w.hitTest (content->getX() + 3, content->getY() + 3));

    // With default settings the border is on, and the same point near the corner that was let
    // through above is now claimed.
    w.presentGhost (Settings{}, "Calculator");
    EXPECT_TRUE (w.hitTest (content->getX() + 3, content->getY() + 3));
    EXPECT_EQ (content->getGhostLook().frameAlpha, 1.0f);
    EXPECT_FALSE (content->getGhostLook().image.isValid());
}

TEST_F (MainWindowFixture, PresentTransitionHandsTheSnapshotToTheContent)
{
    auto& w = makeWindow();
    const auto snapshot = w.captureWindowSnapshot();
    ASSERT_TRUE (snapshot.isValid());
    // The snapshot has one pixel for each unit of the content's size, without the display's scale.
    EXPECT_EQ (snapshot.getBounds(), w.getContent()->getLocalBounds());

    // The two alphas differ, so swapping them would show, and both are exact in binary, so they
    // can be compared without a tolerance.
    w.presentTransition (snapshot, 0.25f, 0.5f, Settings{}, "Label");
    auto* content = w.getContent();
    EXPECT_EQ (content->getMode(), ContentMode::transition);
    EXPECT_EQ (content->getGhostLook().imageAlpha, 0.25f);
    EXPECT_EQ (content->getGhostLook().frameAlpha, 0.5f);
    EXPECT_EQ (content->getGhostLook().label, "Label");
    EXPECT_TRUE (content->getGhostLook().image.isValid());
}

TEST_F (MainWindowFixture, OffersOnlyTheGlobalGhostCommand)
{
    auto& w = makeWindow();

    juce::Array<juce::CommandID> commands;
    w.getAllCommands (commands);
    ASSERT_EQ (commands.size(), 1);
    EXPECT_EQ (commands[0], 0x2000);

    juce::ApplicationCommandInfo info (0x2000);
    w.getCommandInfo (0x2000, info);
    EXPECT_EQ (info.shortName, "Global Ghost");
    EXPECT_EQ (info.description, "Ghost every local VELMOR window");
    EXPECT_EQ (info.categoryName, "VELMOR");
    EXPECT_EQ (info.flags, 0);
    ASSERT_EQ (info.defaultKeypresses.size(), 1);
    EXPECT_EQ (info.defaultKeypresses[0],
               juce::KeyPress ('g', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));

    juce::ApplicationCommandInfo other (0x2001);
    // For an id that is not its own the window leaves the info untouched, so the name stays empty.
    w.getCommandInfo (0x2001, other);
    EXPECT_TRUE (other.shortName.isEmpty());

    EXPECT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x2000)));
    EXPECT_FALSE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (0x2001)));
    // The window ends the chain of command targets; a command it refuses is not passed on from
    // here.
    EXPECT_EQ (w.getNextCommandTarget(), nullptr);
}

TEST_F (MainWindowFixture, KeysReachTheCalculatorThroughTheWindow)
{
    auto& w = makeWindow();
    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('4', {}, '4')));
    // This is the key listener overload, which gets keys typed into the content. Both overloads
    // must lead to the calculator.
    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('2', {}, '2'), w.getContent()));
    EXPECT_FALSE (w.keyPressed (juce::KeyPress ('x', {}, 'x')));

    w.presentSettings (Settings{});
    // The digit accepted above is refused once the settings face shows.
    EXPECT_FALSE (w.keyPressed (juce::KeyPress ('4', {}, '4')));
}

TEST_F (MainWindowFixture, KeysTypedWhileTheWindowGrowsBackReachTheCalculatorOnceItShows)
{
    auto& w = makeWindow();
    w.presentTransition ({}, 0.0f, 1.0f, Settings{}, "Calculator");

    // Keys are accepted during the transition although no calculator shows yet. They are held in
    // order, one from each overload, and replayed by presentApplication as 42.
    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('4', {}, '4')));
    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('2', {}, '2'), w.getContent()));

    w.presentApplication (Settings{});
    EXPECT_EQ (VELMORContentAccess { *w.getContent() }.displayLabel().getText(), "42");

    // Keys typed on a window that shrinks into its ghost are dropped with it.
    w.presentTransition ({}, 0.0f, 1.0f, Settings{}, "Calculator");
    w.keyPressed (juce::KeyPress ('7', {}, '7'));
    w.presentGhost (Settings{}, "Calculator");
    w.presentApplication (Settings{});
    // Had the 7 been kept through the ghost, the display would read 427.
    EXPECT_EQ (VELMORContentAccess { *w.getContent() }.displayLabel().getText(), "42");
}

/** The number of rows in an occupancy file (0 when it is missing). */
int rowsIn (const char* fileName)
{
    // Content that is not an array counts as 0 too, so a 0 alone does not prove that the file was
    // emptied.
    const auto rows = JsonFile::read (GhostRegistry::getLayoutFolder().getChildFile (fileName));
    return rows.isArray() ? rows.size() : 0;
}

/** Counts the rows of both occupancy files when the content is being deleted. */
struct RowsAtContentDeletion final : juce::ComponentListener
{
    void componentBeingDeleted (juce::Component&) override
    {
        // The files are read inside the callback, while the content still exists. Reading them
        // after the window has gone could not tell whether the rows left before or after the
        // content.
        ghostRows = rowsIn ("occupancy.json");
        visibleRows = rowsIn ("visible-occupancy-v2.json");
    }

    // -1 means the callback has not run, which a count of 0 could not show.
    int ghostRows = -1;
    int visibleRows = -1;
};

TEST_F (MainWindowFixture, StartsThroughTheEngineAndLeavesTheFilesBeforeTheContentGoes)
{
    auto& w = makeWindow();
    auto* content = w.getContent();

    EXPECT_EQ (content->getBounds(), w.getLocalBounds()) << "the content covers the window exactly";
    // False asks for the focus on the content itself, not on one of its children.
    EXPECT_TRUE (content->hasKeyboardFocus (false));
    EXPECT_EQ (rowsIn ("occupancy.json"), 1);
    EXPECT_EQ (rowsIn ("visible-occupancy-v2.json"), 1);
    EXPECT_TRUE (SettingsStore (ApplicationDescriptor::calculator().identifier).getFile().existsAsFile());

    RowsAtContentDeletion watcher;
    content->addComponentListener (&watcher);
    // The window is deleted here rather than in TearDown, because the watcher is a local and must
    // outlive the content that calls it.
    window.reset();

    EXPECT_EQ (watcher.ghostRows, 0);
    EXPECT_EQ (watcher.visibleRows, 0);
}

TEST_F (MainWindowFixture, BothRoutesOfTheGlobalGhostKeyAndOfThePointerReachTheEngine)
{
    const auto globalGhostFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                     .getChildFile ("VELMOR/Core/global-ghost.json");
    // G is the seventh letter, so with Ctrl held the key carries the control character 0x07 as its
    // text instead of a g. The shortcut must match all the same.
    const juce::KeyPress globalGhostKey ('g', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier,
                                         0x07);

    for (const bool throughTheCommand : { false, true })
    {
        SCOPED_TRACE (throughTheCommand ? "application command" : "content key");
        // A file left by the first route would let the second pass without having written
        // anything.
        globalGhostFile.deleteFile();
        auto& w = makeWindow();
        EngineAccess engine{ *w.getEngine() };

        if (throughTheCommand)
            EXPECT_TRUE (w.perform (juce::ApplicationCommandTarget::InvocationInfo (MainWindow::globalGhostCommandID)));
        else
            EXPECT_TRUE (w.getContent()->keyPressed (globalGhostKey));

        EXPECT_EQ (engine.state(), EngineState::ghosting);
        EXPECT_TRUE (globalGhostFile.existsAsFile());
        window.reset();
    }

    for (const bool throughTheWindow : { false, true })
    {
        SCOPED_TRACE (throughTheWindow ? "window's pointer report" : "content's action");
        auto& w = makeWindow();
        EngineAccess engine{ *w.getEngine() };
        // If the engine already had the pointer inside, the check at the end would prove nothing.
        ASSERT_FALSE (engine.pointerWasInside());

        if (throughTheWindow)
            w.mouseMove (test::mouseEventAt (*w.getContent(), { 200, 300 }));
        else
            w.getContent()->getActions().pointerEntered (w.getBounds().getCentre());

        EXPECT_TRUE (engine.pointerWasInside());
        window.reset();
    }
}

} // namespace
} // namespace VELMOR
