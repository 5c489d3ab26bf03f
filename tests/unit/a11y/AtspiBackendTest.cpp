/*
 * Tests the accessibility backend over a real D-Bus connection, from the client's side. A private
 * bus daemon is started for each test, and a registry object on it accepts the backend, records
 * its event signals and calls its methods. The backend answers on the test's message loop, so
 * calls are made from another thread while the test keeps that loop running. Most tests build a
 * control, learn its object path from the focus event it sends, and then query or change it by
 * that path. The recorded signals are shared between the bus thread and the test thread under a
 * mutex.
 */
#include "a11y/AtspiBackend.h"
#include "a11y/AtspiRoles.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace VELMOR
{
namespace
{

/** A private bus (dbus-daemon) with a stand-in for the AT-SPI registry on it:
    it answers Socket.Embed as the registry does, keeps every event signal,
    and makes calls as a screen reader would, from a thread of its own while
    the test runs the message loop that the backend answers on.
*/
class PrivateRegistry
{
public:
    // Any early return leaves loop null, which is how isRunning() reports that the bus is not
    // available.
    PrivateRegistry()
    {
        juce::ChildProcess daemon;

        // With --fork the launched process exits once the daemon is in the background, so reading
        // its output to the end does not wait for the daemon itself.
        if (! daemon.start ("dbus-daemon --session --fork --print-address=1 --print-pid=1"))
            return;

        const auto lines = juce::StringArray::fromLines (daemon.readAllProcessOutput().trim());

        // Both the address and the process id are needed: one to connect, the other to stop the
        // daemon later.
        if (lines.size() < 2)
            return;

        address = lines[0];
        daemonPid = lines[1].getIntValue();
        // The address leads to a message bus and not to a single peer, so the connection has to
        // introduce itself to the bus to get a name of its own.
        connection = g_dbus_connection_new_for_address_sync (
            address.toRawUTF8(),
            (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);

        if (connection == nullptr)
            return;

        context = g_main_context_new();
        // GDBus delivers signals and incoming method calls to the context that is the thread
        // default at the time of subscribing or registering. Pushing this context around both
        // steps makes the callbacks run on the registry's thread and not on the test's message
        // loop.
        g_main_context_push_thread_default (context);
        registerSocket();
        // No filter is set here; signalReceived() sorts out the accessibility events by the type
        // of their parameters.
        g_dbus_connection_signal_subscribe (connection, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            G_DBUS_SIGNAL_FLAGS_NONE, &PrivateRegistry::signalReceived, this, nullptr);
        g_main_context_pop_thread_default (context);

        // The name is requested after the Socket object is registered, so a client that finds the
        // name also finds the object. A call that comes in before the thread starts waits in the
        // context.
        auto* owned = g_dbus_connection_call_sync (connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "RequestName",
                                                   g_variant_new ("(su)", "org.a11y.atspi.Registry", 4u), nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);

        if (owned != nullptr)
            g_variant_unref (owned);

        // Created last, because a loop that is not null also tells the destructor that there is a
        // thread to join.
        loop = g_main_loop_new (context, FALSE);
        thread = std::thread ([this] { g_main_loop_run (loop); });
    }

    // Takes things down in the reverse order of the constructor, and copes with a constructor that
    // returned early at any step.
    ~PrivateRegistry()
    {
        if (loop != nullptr)
        {
            // The thread has to end first: its callbacks use this object's signals and mutex, and
            // it runs on the loop and context released below.
            g_main_loop_quit (loop);
            thread.join();
            g_main_loop_unref (loop);
        }

        if (connection != nullptr)
        {
            g_dbus_connection_close_sync (connection, nullptr, nullptr);
            g_object_unref (connection);
        }

        if (context != nullptr)
            g_main_context_unref (context);

        // The check matters because kill() with a process id of 0 would signal the test's own
        // process group.
        if (daemonPid > 0)
            ::kill (daemonPid, SIGTERM);
    }

    // True only once the daemon, the connection and the loop exist.
    bool isRunning() const { return loop != nullptr; }

    // Hands the backend the private bus address and leaves the other address empty, so that it
    // does not go to the user's real bus.
    AtspiBusAddress::Source source() const { return { address, {} }; }

    /** A method call on the backend, made as a client makes it, answered while
        the message loop runs; nullptr with the error's text kept on failure.
    */
    GVariant* call (const std::string& busName, const std::string& path, const char* interface, const char* method,
                    GVariant* parameters = nullptr)
    {
        // The blocking call has to leave this thread: the backend answers on the message loop
        // here, so waiting in place would only end in the timeout. Capturing by reference is fine
        // because the function does not return before the future is ready.
        auto reply = std::async (std::launch::async,
                                 [&]
                                 {
                                     GError* error = nullptr;
                                     // A floating parameters value is consumed by this call, so
                                     // callers can pass a fresh g_variant_new() without releasing
                                     // it. After 5000 ms without an answer the call fails, which
                                     // also bounds the loop below.
                                     auto* result = g_dbus_connection_call_sync (
                                         connection, busName.c_str(), path.c_str(), interface, method, parameters,
                                         nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
                                     if (error != nullptr)
                                     {
                                         // Written on the worker thread, and read by the test only
                                         // after reply.get(). A later successful call does not
                                         // clear it.
                                         lastError = error->message;
                                         g_error_free (error);
                                     }
                                     return result;
                                 });

        // A wait of zero only polls, so between two looks the message loop gets about 2 ms to
        // dispatch the request.
        while (reply.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready)
            test::runMessageLoopFor (2);

        return reply.get();
    }

    // Reads one property through the standard Properties interface. The caller owns the result and
    // has to unref it; nullptr means that the call failed.
    GVariant* property (const std::string& busName, const std::string& path, const char* interface, const char* name)
    {
        auto* reply =
            call (busName, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new ("(ss)", interface, name));

        if (reply == nullptr)
            return nullptr;

        GVariant* value = nullptr;
        // The reply wraps the value in a variant. Unpacking it yields a reference of its own, so
        // the value stays valid after the reply is released.
        g_variant_get (reply, "(v)", &value);
        g_variant_unref (reply);
        return value;
    }

    // Returns whether the write was answered without an error. It does not tell which value was
    // stored, so tests check the target itself.
    bool setProperty (const std::string& busName, const std::string& path, const char* interface, const char* name,
                      GVariant* value)
    {
        auto* reply = call (busName, path, "org.freedesktop.DBus.Properties", "Set",
                            g_variant_new ("(ssv)", interface, name, value));

        if (reply != nullptr)
            g_variant_unref (reply);

        return reply != nullptr;
    }

    // One recorded event: where it came from, and the parts of its body that the tests look at.
    // The text stays empty when the event's value is not a string.
    struct Signal
    {
        std::string path, interface, member, detail;
        int detail1 = 0, detail2 = 0;
        std::string text;
    };

    /** The first signal kept that matches, waiting up to a few seconds for it. */
    std::optional<Signal> waitForSignal (const std::function<bool (const Signal&)>& matches)
    {
        // 500 rounds of about 10 ms give a limit of roughly 5 seconds.
        for (int i = 0; i < 500; ++i)
        {
            {
                // Held only while searching, so that the bus thread can add signals while the
                // message loop runs. The matcher is called under this lock and so must not call
                // back into forgetSignals(), which takes the same mutex.
                const std::lock_guard<std::mutex> lock (mutex);

                for (const auto& signal : signals)
                    if (matches (signal))
                        return signal;
            }

            test::runMessageLoopFor (10);
        }

        return std::nullopt;
    }

    // Call this before causing an event. waitForSignal() searches from the oldest signal kept and
    // removes nothing, so an earlier event of the same kind would match first.
    void forgetSignals()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        signals.clear();
    }

    // The message of the latest failed call; empty as long as none has failed.
    std::string lastError;

private:
    // Has to run while the registry's context is the thread default, since that is where calls to
    // Embed are then handled.
    void registerSocket()
    {
        // GDBus takes the signature of Embed from this description: one name-and-path pair in, one
        // out.
        static const char* xml = R"xml(<node><interface name="org.a11y.atspi.Socket">
            <method name="Embed"><arg direction="in" type="(so)"/><arg direction="out" type="(so)"/></method>
            </interface></node>)xml";
        socketInfo = g_dbus_node_info_new_for_xml (xml, nullptr);
        // Only method calls are handled; the interface has no properties, so the getter and setter
        // stay null. The lambdas capture nothing, which lets them serve as C callbacks.
        static const GDBusInterfaceVTable vtable{
            [] (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                GDBusMethodInvocation* invocation, gpointer)
            {
                // The outer parentheses are the reply's argument list and the inner ones the
                // single pair in it. The name given here is the one that the first test expects to
                // find in the root's Parent.
                g_dbus_method_invocation_return_value (
                    invocation, g_variant_new ("((so))", "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"));
            },
            nullptr,
            nullptr,
            {}
        };
        g_dbus_connection_register_object (connection, "/org/a11y/atspi/accessible/root", socketInfo->interfaces[0],
                                           &vtable, nullptr, nullptr, nullptr);
    }

    // Runs on the registry's thread. It is static because GDBus takes a plain function; the object
    // arrives through the user data given on subscribing.
    static void signalReceived (GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                                const gchar* member, GVariant* parameters, gpointer self)
    {
        auto& registry = *static_cast<PrivateRegistry*> (self);

        // The subscription also brings in the bus's own signals, such as the notices of names
        // changing owner. Those have other parameter types and are dropped here, before the
        // unpacking below relies on this layout.
        if (! g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(siiva{sv})")))
            return;

        Signal signal{ path, interface, member, {}, 0, 0, {} };
        const gchar* detail = nullptr;
        GVariant* data = nullptr;
        // The detail string is borrowed from the parameters and copied on the next line, while the
        // value comes with a reference of its own that is released below. The dictionary at the
        // end is skipped.
        g_variant_get (parameters, "(&siiv@a{sv})", &detail, &signal.detail1, &signal.detail2, &data, nullptr);
        signal.detail = detail;

        if (g_variant_is_of_type (data, G_VARIANT_TYPE_STRING))
            signal.text = g_variant_get_string (data, nullptr);

        g_variant_unref (data);
        // Locked only after the signal is complete, so the test thread waits no longer than the
        // append takes.
        const std::lock_guard<std::mutex> lock (registry.mutex);
        registry.signals.push_back (signal);
    }

    juce::String address;
    int daemonPid = 0;
    GDBusConnection* connection = nullptr;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusNodeInfo* socketInfo = nullptr;
    std::thread thread;
    // Guards signals, which the bus thread fills and the test thread searches and clears.
    std::mutex mutex;
    std::vector<Signal> signals;
};

/** A control of a plain component (no window needed), with the handler a
    test gives it.
*/
struct Control
{
    // Declared before the handler, so that the handler, which refers to the component, is
    // destroyed first.
    juce::Component component;
    std::unique_ptr<juce::AccessibilityHandler> handler;
};

// Starts a bus and a registered backend for each test, and offers shorthands for reading
// properties of the object at a path.
class AtspiBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without dbus-daemon skips these tests instead of failing them.
        if (! registry.isRunning())
            GTEST_SKIP() << "dbus-daemon could not be started";

        backend = std::make_unique<AtspiBackend> ("Test Application", registry.source());

        // Registration needs the message loop to run, so this turns it until the backend reports
        // success, for at most about 5 seconds.
        for (int i = 0; i < 500 && ! backend->isRegistered(); ++i)
            test::runMessageLoopFor (10);

        ASSERT_TRUE (backend->isRegistered());
        // The address of every later call, read only once the backend is registered.
        busName = backend->busName();
    }

    // Also runs after a skipped SetUp(), where the backend is still null. The backend goes first,
    // while its bus is still up.
    void TearDown() override { backend.reset(); }

    /** The path a control is known by: the one its focus event came from. */
    std::string pathOf (Control& control)
    {
        // Drops earlier focus events, which could otherwise yield the path of another control.
        registry.forgetSignals();
        control.handler->grabFocus();
        const auto focused = registry.waitForSignal (
            [] (const auto& s) { return s.member == "StateChanged" && s.detail == "focused" && s.detail1 == 1; });
        // An empty path means that no focus event came in time; tests assert on that before they
        // use the path.
        return focused.has_value() ? focused->path : std::string();
    }

    // The text for a failed call differs from an empty string, so a property that is missing is
    // not taken for one that is empty.
    juce::String stringProperty (const std::string& path, const char* interface, const char* name)
    {
        auto* value = registry.property (busName, path, interface, name);

        if (value == nullptr)
            return "<none>";

        // Copied before the release below, because the string belongs to the variant.
        const juce::String text (g_variant_get_string (value, nullptr));
        g_variant_unref (value);
        return text;
    }

    // Gives -1.0 when the call fails, which none of the limits and steps expected here equals.
    double doubleProperty (const std::string& path, const char* name)
    {
        auto* value = registry.property (busName, path, "org.a11y.atspi.Value", name);
        const auto number = value != nullptr ? g_variant_get_double (value) : -1.0;

        if (value != nullptr)
            g_variant_unref (value);

        return number;
    }

    // Gives 0 when the call fails.
    juce::uint32 role (const std::string& path)
    {
        auto* reply = registry.call (busName, path, "org.a11y.atspi.Accessible", "GetRole");
        guint32 value = 0;

        if (reply != nullptr)
        {
            g_variant_get (reply, "(u)", &value);
            g_variant_unref (reply);
        }

        return value;
    }

    // The order of these members matters: JUCE is initialised before the others and shut down
    // after them, and the registry outlives the backend connected to it.
    juce::ScopedJuceInitialiser_GUI juce;
    PrivateRegistry registry;
    std::unique_ptr<AtspiBackend> backend;
    std::string busName;
};

TEST_F (AtspiBackendTest, TheApplicationIsOnTheRegistryWithItsNameAndToolkit)
{
    const std::string root = AtspiObjectPaths::rootPath;
    EXPECT_EQ (stringProperty (root, "org.a11y.atspi.Accessible", "Name"), "Test Application");
    EXPECT_EQ (stringProperty (root, "org.a11y.atspi.Application", "ToolkitName"), "JUCE");
    EXPECT_EQ (role (root), (juce::uint32) AtspiRoles::application);

    // The parent of the application's root lies outside the application: it is the registry that
    // answered Embed.
    auto* parent = registry.property (busName, root, "org.a11y.atspi.Accessible", "Parent");
    ASSERT_NE (parent, nullptr);
    const gchar* name = nullptr;
    g_variant_get (parent, "(&s&o)", &name, nullptr);
    EXPECT_STREQ (name, "org.a11y.atspi.Registry");
    // Released only after the comparison, because name points into this value.
    g_variant_unref (parent);

    // Checks that the write is accepted; the number is not read back.
    EXPECT_TRUE (registry.setProperty (busName, root, "org.a11y.atspi.Application", "Id", g_variant_new_int32 (7)));
}

TEST_F (AtspiBackendTest, AButtonIsNamedAndPressedThroughItsActionWithItsKeyBinding)
{
    // Counts the runs of the handler's press action, to show that a remote call reaches the
    // control exactly once.
    int presses = 0;
    Control button;
    button.component.setTitle ("plus");
    // The key binding is taken from this property of the component and comes back as the action's
    // third string below.
    button.component.getProperties().set (AtspiActionInterface::shortcutProperty, "plus");
    button.handler = std::make_unique<juce::AccessibilityHandler> (
        button.component, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&] { ++presses; }));

    const auto path = pathOf (button);
    ASSERT_FALSE (path.empty());
    EXPECT_EQ (stringProperty (path, "org.a11y.atspi.Accessible", "Name"), "plus");
    EXPECT_EQ (role (path), (juce::uint32) AtspiRoles::pushButton);

    auto* actions = registry.call (busName, path, "org.a11y.atspi.Action", "GetActions");
    ASSERT_NE (actions, nullptr);
    const gchar *actionName = nullptr, *key = nullptr;
    g_variant_get_child (g_variant_get_child_value (actions, 0), 0, "(&s&s&s)", &actionName, nullptr, &key);
    // JUCE's press action is offered to clients under the name click.
    EXPECT_STREQ (actionName, "click");
    EXPECT_STREQ (key, "plus");
    g_variant_unref (actions);

    auto* done = registry.call (busName, path, "org.a11y.atspi.Action", "DoAction", g_variant_new ("(i)", 0));
    ASSERT_NE (done, nullptr);
    g_variant_unref (done);
    // Can be checked at once: the action ran on this thread's message loop while call() was
    // waiting for the reply.
    EXPECT_EQ (presses, 1);

    // An index past the actions presses nothing.
    auto* refused = registry.call (busName, path, "org.a11y.atspi.Action", "DoAction", g_variant_new ("(i)", 3));
    // Starts as TRUE so that the FALSE expected below has to come from the reply.
    gboolean accepted = TRUE;
    g_variant_get (refused, "(b)", &accepted);
    g_variant_unref (refused);
    EXPECT_FALSE (accepted);
    EXPECT_EQ (presses, 1);
}

/** A number between limits, as a slider offers it. */
class RangedValue final : public juce::AccessibilityRangedNumericValueInterface
{
public:
    bool isReadOnly() const override { return readOnly; }
    double getCurrentValue() const override { return value; }
    // Stores what it is given without limiting it, so the limiting seen in the test below has to
    // happen before this call.
    void setValue (double newValue) override { value = newValue; }
    // From 0.1 to 0.8 in steps of 0.01, the numbers that the test expects as the Value properties.
    AccessibleValueRange getRange() const override { return { { 0.1, 0.8 }, 0.01 }; }

    // Public, so that the test can compare the stored number directly and not through the bus.
    double value = 0.5;
    bool readOnly = false;
};

TEST_F (AtspiBackendTest, ASliderOffersItsRangeAndTakesANewValueWithinIt)
{
    // The handler takes ownership below; this pointer is kept to look at the value and stays valid
    // as long as slider.handler does.
    auto* ranged = new RangedValue();
    Control slider;
    slider.component.setTitle ("Ghost Scale");
    slider.handler = std::make_unique<juce::AccessibilityHandler> (
        slider.component, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{ std::unique_ptr<juce::AccessibilityValueInterface> (ranged) });

    const auto path = pathOf (slider);
    ASSERT_FALSE (path.empty());
    EXPECT_EQ (role (path), (juce::uint32) AtspiRoles::slider);
    EXPECT_DOUBLE_EQ (doubleProperty (path, "MinimumValue"), 0.1);
    EXPECT_DOUBLE_EQ (doubleProperty (path, "MaximumValue"), 0.8);
    EXPECT_DOUBLE_EQ (doubleProperty (path, "MinimumIncrement"), 0.01);

    EXPECT_TRUE (
        registry.setProperty (busName, path, "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double (0.3)));
    // 0.3 lies within 0.1 to 0.8 and arrives unchanged.
    EXPECT_DOUBLE_EQ (ranged->value, 0.3);

    // Past the maximum: the maximum.
    EXPECT_TRUE (
        registry.setProperty (busName, path, "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double (9.0)));
    // 9.0 is cut to the maximum of 0.8, and the write still counts as a success.
    EXPECT_DOUBLE_EQ (ranged->value, 0.8);

    // Changed after the handler was made, so the backend has to ask at the time of the write.
    ranged->readOnly = true;
    EXPECT_FALSE (
        registry.setProperty (busName, path, "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double (0.2)));
    // Still the 0.8 from before: 0.2 lies within the range, so only the read-only state can have
    // kept it out.
    EXPECT_DOUBLE_EQ (ranged->value, 0.8);
}

/** A label's text, read-only, as JUCE's labels offer it. */
class LabelText final : public juce::AccessibilityTextValueInterface
{
public:
    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return text; }
    // Does nothing, as the value is read-only.
    void setValueAsString (const juce::String&) override {}

    // Public, so that the test can change it without any notification and then send one itself.
    juce::String text{ "12.5" };
};

TEST_F (AtspiBackendTest, ALabelIsReadThroughTextAndTellsEachChangeAsADeletionAndAnInsertion)
{
    // Owned by the handler from below on; kept here to change the text later.
    auto* value = new LabelText();
    Control label;
    label.handler = std::make_unique<juce::AccessibilityHandler> (
        label.component, juce::AccessibilityRole::label, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{ std::unique_ptr<juce::AccessibilityValueInterface> (value) });

    const auto path = pathOf (label);
    ASSERT_FALSE (path.empty());

    // An end of -1 asks for the text up to its end.
    auto* text = registry.call (busName, path, "org.a11y.atspi.Text", "GetText", g_variant_new ("(ii)", 0, -1));
    ASSERT_NE (text, nullptr);
    const gchar* read = nullptr;
    g_variant_get (text, "(&s)", &read);
    EXPECT_STREQ (read, "12.5");
    g_variant_unref (text);

    // Asks for the single character at offset 1. In "12.5" that is "2", with start 1 and end 2, so
    // the end is exclusive.
    auto* character =
        registry.call (busName, path, "org.a11y.atspi.Text", "GetTextAtOffset", g_variant_new ("(iu)", 1, 0u));
    ASSERT_NE (character, nullptr);
    gint32 start = -1, end = -1;
    g_variant_get (character, "(&sii)", &read, &start, &end);
    EXPECT_STREQ (read, "2");
    EXPECT_EQ (start, 1);
    EXPECT_EQ (end, 2);
    g_variant_unref (character);

    // The focus event and anything else sent so far must not be mistaken for the change made next.
    registry.forgetSignals();
    // The old text is gone from the control before the notification, so the "12.5" expected in the
    // deletion has to come from what the backend remembered.
    value->text = "Error";
    label.handler->notifyAccessibilityEvent (juce::AccessibilityEvent::textChanged);

    const auto deleted =
        registry.waitForSignal ([&] (const auto& s) { return s.path == path && s.detail == "delete"; });
    // Both waits search the same kept list, so the test does not depend on which of the two events
    // came first.
    const auto inserted =
        registry.waitForSignal ([&] (const auto& s) { return s.path == path && s.detail == "insert"; });
    ASSERT_TRUE (deleted.has_value() && inserted.has_value());
    EXPECT_EQ (deleted->text, "12.5");
    // The length of the deleted text: "12.5" has 4 characters.
    EXPECT_EQ (deleted->detail2, 4);
    EXPECT_EQ (inserted->text, "Error");
    // A label without a title is named by its text, so the change is also announced as a new name.
    EXPECT_TRUE (registry
                     .waitForSignal ([&] (const auto& s)
                                     { return s.path == path && s.detail == "accessible-name" && s.text == "Error"; })
                     .has_value());
}

TEST_F (AtspiBackendTest, AHandlerGoneAnswersNoMore)
{
    Control button;
    button.handler = std::make_unique<juce::AccessibilityHandler> (button.component, juce::AccessibilityRole::button,
                                                                   juce::AccessibilityActions());
    const auto path = pathOf (button);
    ASSERT_FALSE (path.empty());
    // Shows that the path works while the handler lives, so that the failure below is due to its
    // removal.
    EXPECT_EQ (role (path), (juce::uint32) AtspiRoles::pushButton);

    // Only the handler goes; the component stays alive.
    button.handler.reset();
    // The path is still known to the client, as it would be to a screen reader holding on to an
    // old object, and the call has to end in an error.
    EXPECT_EQ (registry.call (busName, path, "org.a11y.atspi.Accessible", "GetRole"), nullptr);
    EXPECT_FALSE (registry.lastError.empty());
}

// Uses no fixture, because no bus may be present here; it therefore initialises JUCE itself.
TEST (AtspiBackendWithoutBusTest, NothingIsConnectedAndNoBridgeInstalled)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AtspiBackend backend ("Test Application", AtspiBusAddress::Source{});
    // Gives work that the constructor may have posted a chance to run, so that the checks below do
    // not pass merely for being early.
    test::runMessageLoopFor (50);
    EXPECT_FALSE (backend.isRegistered());
    EXPECT_EQ (juce::AccessibilityBridge::get(), nullptr);
}

} // namespace
} // namespace VELMOR
