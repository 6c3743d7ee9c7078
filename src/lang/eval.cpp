#include "lang/call_trace.h"
#include "lang/eval_support.h"
#include "runner/error.h"

#include <cstdint>
#include <cstring>

Signal pendingSignal = Signal::None;
Value returnValue;

void Node::mark() const {
    currentLine = line;
    currentCol = col;
}

Value runList(const NodeList& list) {
    size_t n = list.size();
    if (n == 0) return Value();
    for (size_t i = 0; i + 1 < n; ++i) {
        list[i]->exec();
        if (pendingSignal != Signal::None) return Value();
    }
    return list[n - 1]->eval();
}

void execList(const NodeList& list) {
    for (const NodePtr& node : list) {
        node->exec();
        if (pendingSignal != Signal::None) return;
    }
}

void throwPendingSignal() {
    Signal s = pendingSignal;
    pendingSignal = Signal::None;
    if (s == Signal::Return) throw ReturnException(std::move(returnValue));
    if (s == Signal::Break) throw BreakException();
    throw ContinueException();
}

void missingName(const VarAccess* var) {
    var->mark();
    error("yo, '" + symbolName(var->name) + "' doesn't exist bruh");
}

Value VarAccess::eval() {
    if (Value* v = bindings().lookup(name)) return *v;
    missingName(this);
}

double VarAccess::number() {
    if (Value* v = bindings().lookup(name)) return v->num();
    missingName(this);
}

static const std::string settersKey = "__setters";

Value PropAccess::eval() {
    Value hold;
    const Value& o = peek(object.get(), hold);
    if (Value* v = entryIn(o)) return *v;
    return other(o);
}

double PropAccess::number() {
    Value hold;
    const Value& o = peek(object.get(), hold);
    if (Value* v = entryIn(o)) return v->num();
    return other(o).num();
}

bool PropAccess::test() {
    Value hold;
    const Value& o = peek(object.get(), hold);
    if (Value* v = entryIn(o)) return v->truthy();
    return other(o).truthy();
}

double PropAccess::numberOfVar() {
    if (Value* v = findOfVar()) return v->num();
    return valueOfVar().num();
}

Value* PropAccess::findOfVar() {
    return entryIn(*lookupVar(object.get()));
}

Value PropAccess::valueOfVar() {
    const Value& o = *lookupVar(object.get());
    if (Value* v = entryIn(o)) return *v;
    return other(o);
}

const Value* PropAccess::entryOfVar(Value& held) {
    if (Value* v = findOfVar()) return v;
    held = valueOfVar();
    return &held;
}

Value PropAccess::other(const Value& o) {
    if (o.isVector() && property.size() == 1) {
        char c = property[0];
        if (c == 'x') return Value::number(o.x());
        if (c == 'y') return Value::number(o.y());
        if (c == 'z' && !o.is(ValueType::Vector2)) return Value::number(o.z());
    }
    mark();
    error("Invalid property access " + property);
}

TableNode::TableNode(std::vector<std::pair<std::string, NodePtr>> e) : entries(std::move(e)) {
    ::Shape* shape = ::Shape::empty();
    for (auto& [key, node] : entries) {
        // Index keys and "length" take the array part's way, "__setters"
        // marks the table; a name given twice is stored twice.
        if (Environment::isIndexKey(key) || key == "length" || key == settersKey ||
            shape->slotOf(key) >= 0)
            return;
        shape = shape->with(HashedKey(key));
        if (!shape) return;
    }
    if (!entries.empty()) shape_ = shape;
}

Value TableNode::eval() {
    if (shape_) {
        // Values are worked out in the literal's order, as before, into
        // places made only as they are needed.
        struct Staged {
            alignas(Value) unsigned char bytes[::Shape::kMaxNames * sizeof(Value)];
            size_t count = 0;
            Value* values() { return reinterpret_cast<Value*>(bytes); }
            ~Staged() {
                for (size_t i = 0; i < count; ++i)
                    values()[i].~Value();
            }
        } staged;
        for (auto& entry : entries) {
            new (staged.values() + staged.count) Value(valueOf(entry.second.get()));
            ++staged.count;
        }
        Value t = Value::newTable();
        t.env()->fillShaped(shape_, staged.values());
        return t;
    }
    Value t = Value::newTable();
    for (auto& [key, node] : entries)
        t.env()->set(key, valueOf(node.get()));
    return t;
}

Value VarDeclNode::eval() {
    Value v = valueOf(value.get());
    bindings().define(name, Value(v));
    return v;
}

// A `var` of a name its scope already has (a global at the top level, a
// local declared on an earlier pass of a loop) stores in place; a number into
// a slot holding no object just takes the bits.
void VarDeclNode::exec() {
    Node* v = value.get();
    if (v->numeric && v->shape == Shape::Other) {
        double d = v->number();
        if (!Bindings::putNumber(bindings().declared(name), d))
            bindings().define(name, Value::number(d));
        return;
    }
    bindings().define(name, valueOf(v));
}

AssignNode::AssignNode(NodePtr t, NodePtr v)
    : target(std::move(t)), value(std::move(v)), var_(dynamic_cast<VarAccess*>(target.get())),
      prop_(dynamic_cast<PropAccess*>(target.get())) {}

// `Wanted`: the assignment's value is used; otherwise the value moves
// into place without copies.
template <bool Wanted> Value AssignNode::run() {
    if (var_) {
        // A variable's store is out of line, so that an assignment on a
        // recursion's path keeps a small frame.
        Node* v = value.get();
        if (v->numeric && v->shape == Shape::Other) {
            double d = v->number();
            bindings().assignNumber(var_->name, d);
            return Wanted ? Value::number(d) : Value();
        }
        if constexpr (Wanted) {
            Value result = valueOf(v);
            bindings().assignOut(var_->name, Value(result));
            return result;
        }
        bindings().assignOut(var_->name, valueOf(v));
        return Value();
    }
    return store<Wanted>(valueOf(value.get()));
}

template <bool Wanted> Value AssignNode::store(Value v) {
    if (var_) {
        bindings().assign(var_->name, Wanted ? Value(v) : std::move(v));
        return v;
    }
    if (!prop_) return v;
    if constexpr (Wanted) {
        // The assignment's value is the setter's result when one runs.
        Value result = v;
        storeProperty(std::move(v), &result);
        return result;
    }
    storeProperty(std::move(v), nullptr);
    return Value();
}

template Value AssignNode::store<true>(Value v);
template Value AssignNode::store<false>(Value v);

Value AssignNode::eval() {
    return run<true>();
}

// As a statement, a property target takes a short path of its own.
void AssignNode::exec() {
    if (prop_) {
        storeProperty(valueOf(value.get()), nullptr);
        return;
    }
    run<false>();
}

// Stores into the target property; a setter's result goes to
// `setterResult` when asked for.
void AssignNode::storeProperty(Value&& v, Value* setterResult) {
    Value hold;
    const Value& t = peek(prop_->object.get(), hold);
    if (!t.is(ValueType::Table)) return;
    Environment* table = t.env();
    if (table->hasSetters) [[unlikely]] {
        Value result;
        Value keep = t; // the setter may run any code
        if (runSetter(table, v, result)) {
            if (setterResult) *setterResult = std::move(result);
            return;
        }
    }
    if (Value* slot = store_.find(table, prop_->key)) {
        *slot = std::move(v);
        return;
    }
    table->set(prop_->property, std::move(v));
}

// Calls the native the table's "__setters" keeps for the property, if any.
bool AssignNode::runSetter(Environment* table, const Value& v, Value& result) {
    Value* setters = setters_.find(table, settersKey);
    if (!setters || !setters->is(ValueType::Table)) return false;
    Value* setter = setters->env()->find(prop_->property);
    if (!setter || !setter->is(ValueType::Native)) return false;
    Value arg = v;
    mark();
    result = setter->nativeObj()->call(Args(&arg, 1));
    return true;
}

FuncDeclNode::FuncDeclNode(const std::string& n, std::vector<std::string> params, NodeList body)
    : name(intern(n)), function(new FunctionObj) {
    function->name = name;
    function->source = parsingSource;
    for (auto& p : params)
        function->params.push_back(intern(p));
    function->body = std::move(body);
    for (size_t i = 0; i + 1 < function->body.size(); ++i) {
        FunctionObj::Step step{function->body[i].get()};
        auto* guard = dynamic_cast<IfNode*>(step.node);
        if (guard && guard->thenBody.size() == 1 && guard->elseBody.empty()) {
            if (auto* r = dynamic_cast<ReturnNode*>(guard->thenBody[0].get())) {
                step.guard = guard->condition.get();
                step.guardValue = r->value.get();
            }
        }
        function->steps.push_back(step);
    }
    if (!function->body.empty()) {
        if (auto* r = dynamic_cast<ReturnNode*>(function->body.back().get())) {
            function->endsInReturn = true;
            function->returnTail = r->value.get();
        }
    }
}

Value FuncDeclNode::eval() {
    Value f = Value::function(function.get());
    bindings().define(name, Value(f));
    return f;
}

// The values of the arguments of script calls wait here, off the native
// stack, between being evaluated and being bound to the parameters: a
// script call level then costs the native stack only a few small frames.
namespace {
struct ArgStack {
    RawValue* data = nullptr;
    uint32_t top = 0, capacity = 0;
    void push(Value&& v) {
        if (top == capacity) [[unlikely]]
            grow();
        data[top++] = v.take();
    }
    [[gnu::noinline]] void grow() {
        capacity = capacity * 2 + 64;
        auto* bigger = static_cast<RawValue*>(::operator new(capacity * sizeof(RawValue)));
        if (top) std::memcpy(static_cast<void*>(bigger), data, top * sizeof(RawValue));
        ::operator delete(data);
        data = bigger;
    }
    // Drops the values from `mark` up.
    [[gnu::noinline]] void dropTo(uint32_t mark) {
        while (top > mark)
            Value::adopt(data[--top]);
    }
};
// Never destroyed: error() exits in the middle of a run.
union ArgStackHolder {
    ArgStack s;
    constexpr ArgStackHolder() : s() {}
    ~ArgStackHolder() {}
};
constinit ArgStackHolder theArgs;

// Drops what an exception leaves of a call's arguments (a callee's `break`
// thrown out of an argument, say).
struct ArgMark {
    uint32_t mark = theArgs.s.top;
    ~ArgMark() {
        if (theArgs.s.top > mark) [[unlikely]]
            theArgs.s.dropTo(mark);
    }
};
} // namespace

// Binds the function's parameters to the `count` values on top of the
// argument stack and pops them; extra ones are dropped.
[[gnu::noinline]] static void bindArgs(FunctionObj* fn, uint32_t count) {
    ArgStack& st = theArgs.s;
    uint32_t base = st.top - count;
    size_t bound = std::min<size_t>(fn->params.size(), count);
    bindings().bindParams(fn->params.data(), st.data + base, bound);
    if (bound < count) st.dropTo(base + static_cast<uint32_t>(bound));
    st.top = base;
}

// Binds a call's only argument, which came in registers, not through the
// argument stack. Inlined: binding needs no stack of its own.
[[gnu::always_inline]] static inline void bindOne(FunctionObj* fn, RawValue v) {
    if (fn->params.empty()) {
        Value::adopt(v); // one argument too many
        return;
    }
    bindings().bindRaw(fn->params[0], v);
}

// Binds a call's two arguments, which came in registers.
[[gnu::noinline]] static void bindTwo(FunctionObj* fn, RawValue a, RawValue b) {
    size_t params = fn->params.size();
    if (params >= 2) {
        const RawValue both[2] = {a, b};
        bindings().bindParams(fn->params.data(), both, 2);
        return;
    }
    Value::adopt(b); // the arguments too many
    if (params == 1)
        bindings().bindRaw(fn->params[0], a);
    else
        Value::adopt(a);
}

[[gnu::noinline, gnu::cold]] static void tooDeep() {
    error("stack overflow! ur recursion went too deep bruh");
}

// What a body left pending when it stopped early.
[[gnu::noinline]] static Value takeSignal() {
    if (pendingSignal == Signal::Return) {
        pendingSignal = Signal::None;
        return std::move(returnValue);
    }
#ifdef __EMSCRIPTEN__
    // The web build catches no exceptions (catching costs 4-14x there): a break or continue
    // stays pending for the caller's loop, or the top level, as each statement checks it.
    return Value();
#else
    throwPendingSignal();
#endif
}

// Runs a function in a new scope whose parameters are the `count` values on
// top of the argument stack. Inlined into the call node, so that a level of
// script recursion is one small native frame per node on its path.
// `held`, if given, are the `count` (one or two) arguments, held outside the
// argument stack.
[[gnu::always_inline]] static inline Value invoke(FunctionObj* fn, uint32_t count,
                                                  const RawValue* held = nullptr) {
    ActiveCall active(fn, currentLine, currentCol);
    LocalScope scope;
    if (!held)
        bindArgs(fn, count);
    else if (count == 1)
        bindOne(fn, held[0]);
    else
        bindTwo(fn, held[0], held[1]);
    KRIN_SPEND_FUEL();
    if (callTooDeep(activeCallCount())) tooDeep();
    collectCyclesIfDue();
    try {
        // A body's value is its last statement's. A `return` there, or a
        // guard `if c { return v }` anywhere, gives its value without
        // raising the signal.
        if (fn->body.empty()) return Value();
        for (const FunctionObj::Step& step : fn->steps) {
            if (step.guard) {
                if (step.guard->test()) return step.guardValue ? valueOf(step.guardValue) : Value();
                continue;
            }
            step.node->exec();
            if (pendingSignal != Signal::None) return takeSignal();
        }
        if (fn->endsInReturn) return fn->returnTail ? valueOf(fn->returnTail) : Value();
        Value result = fn->body.back()->eval();
        if (pendingSignal == Signal::None) return result;
        return takeSignal();
    } catch (ReturnException& r) {
        return std::move(r.value);
    }
}

[[gnu::noinline]] static Value callFunction(FunctionObj* fn, Args args) {
    {
        ArgMark mark;
        for (size_t i = 0; i < args.size(); ++i)
            theArgs.s.push(std::move(args[i])); // the caller is done with them
        mark.mark = theArgs.s.top;
    }
    return invoke(fn, static_cast<uint32_t>(args.size()));
}

Value callValue(const Value& callee, Args args) {
    if (callee.is(ValueType::Native)) return callee.nativeObj()->call(args);
    if (callee.is(ValueType::Function)) {
        // A native calling back: its call stays the position, for its next
        // call back (as the trace's caller) and its own error lines.
        int line = currentLine, col = currentCol;
        Value result = callFunction(callee.functionObj(), args);
        currentLine = line;
        currentCol = col;
        return result;
    }
    error("ur trying to call something that isn't a function lmao");
}

namespace {
// Arguments live on the native stack; only as many as the call has are made.
class ArgBuffer {
  public:
    // Room for the natives with many arguments (checkAABB's eight) without
    // a heap block per call.
    static constexpr size_t inPlace = 8;
    explicit ArgBuffer(size_t n) : data_(n <= inPlace ? reinterpret_cast<Value*>(raw_) : heap(n)) {}
    ~ArgBuffer() {
        for (size_t i = 0; i < size_; ++i)
            data_[i].~Value();
        if (data_ != reinterpret_cast<Value*>(raw_)) ::operator delete(data_);
    }
    ArgBuffer(const ArgBuffer&) = delete;
    ArgBuffer& operator=(const ArgBuffer&) = delete;
    void push(Value&& v) { new (&data_[size_++]) Value(std::move(v)); }
    Args args() { return Args(data_, size_); }
    // Evaluates the arguments in; the pointer and count stay in registers
    // across the evaluations, which may call out.
    void fill(const NodeList& args) {
        Value* out = data_;
        size_t n = 0;
        for (const NodePtr& arg : args) {
            new (out + n) Value(valueOf(arg.get()));
            size_ = ++n;
        }
    }

  private:
    static Value* heap(size_t n) { return static_cast<Value*>(::operator new(n * sizeof(Value))); }
    alignas(Value) unsigned char raw_[inPlace * sizeof(Value)];
    Value* data_;
    size_t size_ = 0;
};

// Calls anything but a script function; kept apart so that its argument
// buffer is not part of every script call level's frame.
[[gnu::noinline]] Value callOther(const Value& callee, const NodeList& args, const Node* call) {
    Value c = callee; // an argument may rebind the callee's name
    ArgBuffer buf(args.size());
    for (const NodePtr& arg : args)
        buf.push(valueOf(arg.get()));
    call->mark();
    if (c.type == ValueType::Native) return c.nativeObj()->call(buf.args());
    return callValue(c, buf.args());
}

// Calls a native with the arguments in a buffer on the native stack; kept
// out of the call node for the same reason.
[[gnu::noinline]] Value callOnArgs(NativeObj* f, const NodeList& args, const Node* call) {
    Ref<NativeObj> keep(f); // an argument may rebind the callee's name
    ArgBuffer buf(args.size());
    buf.fill(args);
    call->mark();
    return f->call(buf.args());
}

// The rest of a call on numbers whose argument `at` turned out not to be a
// number: the arguments evaluated so far, that one, and the others go to
// the native as Values.
[[gnu::noinline]] Value callOnValues(NativeObj* f, const NodeList& args, const Node* call,
                                     const double* numbers, size_t at, Value&& other) {
    ArgBuffer buf(args.size());
    for (size_t i = 0; i < at; ++i)
        buf.push(Value::number(numbers[i]));
    buf.push(std::move(other));
    for (size_t i = at + 1; i < args.size(); ++i)
        buf.push(valueOf(args[i].get()));
    call->mark();
    return f->call(buf.args());
}

// Calls a native that has a way on numbers: arguments that are numbers are
// read as doubles, and none becomes a Value unless one is no number.
[[gnu::noinline]] Value callOnNumbers(NativeObj* f, const NodeList& args, const Node* call) {
    Ref<NativeObj> keep(f); // an argument may rebind the callee's name
    double numbers[kMaxNumericArity];
    for (size_t i = 0; i < args.size(); ++i) {
        Node* arg = args[i].get();
        if (arg->numeric) {
            numbers[i] = numberOf(arg);
            continue;
        }
        Value held;
        const Value& v =
            arg->varProperty ? *static_cast<PropAccess*>(arg)->entryOfVar(held) : peek(arg, held);
        if (v.type != ValueType::Number) return callOnValues(f, args, call, numbers, i, Value(v));
        numbers[i] = v.n;
    }
    call->mark();
    double result = f->onNumbers.fn(numbers);
    return f->onNumbers.truth ? Value::boolean(result != 0) : Value::number(result);
}

// Calls a native, on numbers when it has a way on them and the count fits.
[[gnu::always_inline]] inline Value callNative(NativeObj* f, const NodeList& args,
                                               const Node* call) {
    if (f->onNumbers.fn && args.size() == f->onNumbers.arity) return callOnNumbers(f, args, call);
    return callOnArgs(f, args, call);
}
} // namespace

// Evaluates the arguments of a script call onto the argument stack.
[[gnu::always_inline]] static inline void pushArgs(const NodeList& args) {
    ArgMark mark;
    for (const NodePtr& arg : args)
        theArgs.s.push(valueOf(arg.get()));
    mark.mark = theArgs.s.top;
}

template <bool Two> [[gnu::always_inline]] inline Value CallExpr::call() {
    Ref<FunctionObj> fn; // the arguments or the body may rebind the callee's name
    if (callee->shape == Shape::Var) {
        const Value& c = *lookupVar(callee.get());
        if (c.type == ValueType::Native) return callNative(c.nativeObj(), args, this);
        if (c.type != ValueType::Function) return callOther(c, args, this);
        fn = c.functionObj();
    } else if (const Value* found = callee->varProperty
                                        ? static_cast<PropAccess*>(callee.get())->findOfVar()
                                        : nullptr) {
        // `physics.applyGravity(...)`, `obj:m(...)`: the callee read where
        // it lives, and taken (or copied) before any argument runs.
        if (found->type == ValueType::Native) return callNative(found->nativeObj(), args, this);
        if (found->type != ValueType::Function) return callOther(*found, args, this);
        fn = found->functionObj();
    } else {
        Value c = callee->eval();
        if (c.type == ValueType::Native) return callNative(c.nativeObj(), args, this);
        if (c.type != ValueType::Function) return callOther(c, args, this);
        fn = c.functionObj();
    }
    if constexpr (Two) {
        // No script runs while the first waits for the second, so it waits
        // here, not on the argument stack.
        RawValue both[2];
        both[0] = valueOf(args[0].get()).take();
        {
            // An error line in the fuzzer unwinds: the first is dropped.
            struct DropFirst {
                RawValue* first;
                ~DropFirst() {
                    if (first) Value::adopt(*first);
                }
            } drop{both};
            both[1] = valueOf(args[1].get()).take();
            drop.first = nullptr;
        }
        mark();
        return invoke(fn.get(), 2, both);
    } else {
        if (args.size() == 1) {
            // Nothing runs between the argument's evaluation and its binding.
            RawValue one = valueOf(args[0].get()).take();
            mark();
            return invoke(fn.get(), 1, &one);
        }
        pushArgs(args);
        mark();
        return invoke(fn.get(), static_cast<uint32_t>(args.size()));
    }
}

// A native called as a statement goes straight to the native, without the
// call node's frame.
template <bool Two> [[gnu::always_inline]] inline void CallExpr::execCall() {
    if (callee->shape == Shape::Var) {
        const Value& c = *lookupVar(callee.get());
        if (c.type == ValueType::Native) {
            callNative(c.nativeObj(), args, this);
            return;
        }
    }
    if constexpr (Two)
        eval();
    else
        CallExpr::eval();
}

// The same for a native whose result is read as a number.
template <bool Two> [[gnu::always_inline]] inline double CallExpr::numberCall() {
    if (callee->shape == Shape::Var) {
        const Value& c = *lookupVar(callee.get());
        if (c.type == ValueType::Native) return callNative(c.nativeObj(), args, this).num();
    }
    if constexpr (Two) return eval().num();
    return CallExpr::eval().num();
}

Value CallExpr::eval() {
    return call<false>();
}

void CallExpr::exec() {
    execCall<false>();
}

double CallExpr::number() {
    return numberCall<false>();
}

namespace {
// Two arguments and a second that runs no script code (`f(a, b)`,
// `obj:m(x + 1)`): both are bound from registers. A node of its own, so
// that holding them costs no other call's frame.
class TwoArgCall final : public CallExpr {
  public:
    using CallExpr::CallExpr;
    Value eval() override { return call<true>(); }
    void exec() override { execCall<true>(); }
    double number() override { return numberCall<true>(); }
};
} // namespace

NodePtr makeCall(NodePtr callee, NodeList args) {
    if (args.size() == 2 && args[1]->pure)
        return std::make_shared<TwoArgCall>(std::move(callee), std::move(args));
    return std::make_shared<CallExpr>(std::move(callee), std::move(args));
}

Value IfNode::eval() {
    return runList(condition->test() ? thenBody : elseBody);
}

void IfNode::exec() {
    const NodeList& list = condition->test() ? thenBody : elseBody;
    if (list.size() == 1) return list[0]->exec();
    execList(list);
}

namespace {
// `if c { s }`: one statement and no else, run without choosing a list.
class SimpleIf final : public IfNode {
  public:
    SimpleIf(NodePtr c, NodeList t)
        : IfNode(std::move(c), std::move(t), {}), then_(thenBody[0].get()) {}
    Value eval() override { return condition->test() ? then_->eval() : Value(); }
    void exec() override {
        if (condition->test()) then_->exec();
    }

  private:
    Node* then_;
};
} // namespace

NodePtr makeIf(NodePtr condition, NodeList thenBody, NodeList elseBody) {
    if (thenBody.size() == 1 && elseBody.empty())
        return std::make_shared<SimpleIf>(std::move(condition), std::move(thenBody));
    return std::make_shared<IfNode>(std::move(condition), std::move(thenBody), std::move(elseBody));
}

namespace {
enum class Pass { Next, Stop, Leave };

// Runs one pass of a loop body. Break and continue end the pass whether they
// come as a pending signal or, from inside a call, as an exception; a return
// leaves the loop with its signal still pending.
// `Wanted`: the loop's value is used, so each statement's value is kept.
template <bool Wanted> Pass runBody(const NodeList& body, Value& result) {
    KRIN_SPEND_FUEL();
    collectCyclesIfDue();
    try {
        for (const NodePtr& node : body) {
            if constexpr (Wanted) {
                Value v = node->eval();
                if (pendingSignal == Signal::None) {
                    result = std::move(v);
                    continue;
                }
            } else {
                node->exec();
                if (pendingSignal == Signal::None) continue;
            }
            switch (pendingSignal) {
            case Signal::Break: pendingSignal = Signal::None; return Pass::Stop;
            case Signal::Continue: pendingSignal = Signal::None; return Pass::Next;
            default: return Pass::Leave;
            }
        }
    } catch (BreakException&) {
        return Pass::Stop;
    } catch (ContinueException&) {
        return Pass::Next;
    }
    return Pass::Next;
}
} // namespace

Value WhileNode::eval() {
    Value result;
    while (condition->test()) {
        Pass p = runBody<true>(body, result);
        if (p != Pass::Next) break;
    }
    return result;
}

void WhileNode::exec() {
    Value unused;
    while (condition->test()) {
        Pass p = runBody<false>(body, unused);
        if (p != Pass::Next) break;
    }
}

// Inlined into eval and exec: one frame less for recursion through a loop.
template <bool Wanted> [[gnu::always_inline]] inline Value ForNode::run() {
    LocalScope scope;
    if (init) {
        init->exec();
        if (pendingSignal != Signal::None) return Value();
    }
    Value result;
    // A missing condition loops until break or return.
    while (!condition || condition->test()) {
        Pass p = runBody<Wanted>(body, result);
        if (p != Pass::Next) break;
        if (update) update->exec();
    }
    return result;
}

Value ForNode::eval() {
    return run<true>();
}

void ForNode::exec() {
    run<false>();
}

// Control-flow nodes mark their position in case the signal reaches the top.
Value ReturnNode::eval() {
    exec();
    return Value();
}

void ReturnNode::exec() {
    mark();
    returnValue = value ? valueOf(value.get()) : Value();
    pendingSignal = Signal::Return;
}

Value BreakNode::eval() {
    mark();
    pendingSignal = Signal::Break;
    return Value();
}

Value ContinueNode::eval() {
    mark();
    pendingSignal = Signal::Continue;
    return Value();
}
