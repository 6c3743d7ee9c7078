// The object style: `Window.new` and the setters and methods of its table.
#include "gfx/window.h"
#include "lib/platform.h"
#include "runner/error.h"

#include <raylib.h>

namespace {
using TableRef = Ref<Environment>;

// The one argument must be of `kind`, else the native's own message.
const Value& argumentOf(Args args, ValueType kind, const char* message) {
    // The returned reference points into args, so it is valid only while the arguments are.
    if (args.empty() || !args[0].is(kind)) error(message);
    return args[0];
}

// The title is stored in raylibState, handed to raylib through showTitle, and written back as the
// table's Title entry, so reading Title after an assignment gives what was stored; the same value
// is returned.
Value applyTitle(Environment& table, Args args, const char* message) {
    raylibState.title = argumentOf(args, ValueType::String, message).text();
    showTitle(raylibState.title);
    Value written = Value::string(raylibState.title);
    table.set("Title", written);
    return written;
}

Value applySize(Environment& table, Args args, const char* message) {
    const Value& size = argumentOf(args, ValueType::Vector2, message);
    raylibState.width = intView(size.x());
    // The table receives the integers kept in raylibState, not the Vector2 that was passed in.
    raylibState.height = intView(size.y());
    SetWindowSize(raylibState.width, raylibState.height);
    Value written = Value::vector2(raylibState.width, raylibState.height);
    table.set("Size", written);
    return written;
}

Value applyFPS(Environment& table, Args args, const char* message) {
    raylibState.fps = intView(argumentOf(args, ValueType::Number, message));
    // When the host paces frames, the target set by openWindow stays 0, but the new value is still
    // recorded and shown in the table.
    if (!hostPacesFrames()) SetTargetFPS(raylibState.fps);
    Value written = Value::number(raylibState.fps);
    table.set("FPS", written);
    return written;
}

Value closeFromTable(Environment& table) {
    // The window closes only once; a second Close or IsOpen = false skips closeWindow and just
    // writes IsOpen as false.
    if (raylibState.initialized && raylibState.isOpen) {
        closeWindow();
        raylibState.isOpen = false;
    }
    Value written = Value::boolean(raylibState.isOpen);
    table.set("IsOpen", written);
    return written;
}

Value applyIsOpen(Environment& table, Args args) {
    // Assigning true never reopens the window.
    if (!argumentOf(args, ValueType::Boolean, "Window.IsOpen must be a boolean").flag())
        return closeFromTable(table);
    // Assigning true leaves isOpen as it is, so after a close IsOpen reads back false.
    Value written = Value::boolean(raylibState.isOpen);
    table.set("IsOpen", written);
    return written;
}

// Each native keeps the table alive: the table holds the natives in turn,
// a cycle that lasts as long as the program.
template <class F> Value bound(const TableRef& table, F apply) {
    return Value::native([table, apply](Args args) { return apply(*table, args); });
}
} // namespace

Value windowNew(Args args) {
    if (args.size() < 2) error("Window.new requires (title, Vector2)");
    if (!args[1].is(ValueType::Vector2)) error("Window.new second argument must be Vector2");
    // The current window is closed before its replacement opens. Older tables keep their natives,
    // but those act on the shared raylibState and therefore on the new window.
    if (raylibState.initialized && raylibState.isOpen) closeWindow();
    raylibState.title = args[0].text();
    raylibState.width = intView(args[1].x());
    raylibState.height = intView(args[1].y());

    Value window = Value::newTable();
    TableRef table(window.env());
    table->set("Title", Value::string(raylibState.title));
    table->set("Size", Value::vector2(raylibState.width, raylibState.height));
    table->set("FPS", Value::number(raylibState.fps));
    // FPS keeps whatever value raylibState already held, such as the one set through an earlier
    // window's table.
    table->set("IsOpen", Value::boolean(true));

    Value setters = Value::newTable();
    Environment& s = *setters.env();
    s.set("Title", bound(table, [](Environment& t, Args a) {
              return applyTitle(t, a, "Window.Title must be a string");
          }));
    s.set("Size", bound(table, [](Environment& t, Args a) {
              return applySize(t, a, "Window.Size must be a Vector2");
          }));
    s.set("FPS", bound(table, [](Environment& t, Args a) {
              return applyFPS(t, a, "Window.FPS must be a number");
          }));
    s.set("IsOpen", bound(table, applyIsOpen));
    // Setters sit under __setters with the same keys as the entries they rewrite.
    table->set("__setters", setters);

    table->set("Close", bound(table, [](Environment& t, Args) { return closeFromTable(t); }));
    table->set("SetTitle", bound(table, [](Environment& t, Args a) {
                   return applyTitle(t, a, "Window.SetTitle requires a string");
               }));
    table->set("SetSize", bound(table, [](Environment& t, Args a) {
                   return applySize(t, a, "Window.SetSize requires a Vector2");
               }));
    table->set("SetFPS", bound(table, [](Environment& t, Args a) {
                   return applyFPS(t, a, "Window.SetFPS requires a number");
               }));

    // openWindow ends the script if no window opens, so initialized and isOpen are set only once a
    // window really exists.
    openWindow();
    raylibState.initialized = true;
    raylibState.isOpen = true;
    return window;
}
