/*
 * Builds and evaluates the nodes for binary and unary operators, and for assignments of the form
 * `x = x + e` or `x = x - e`. makeBinOp picks a node class by operator kind and, at parse time, by
 * how each operand can be read, so variables, literals and numeric nodes are read directly instead
 * of through a Value. Numeric and comparison operators share the NumberOp and BooleanOp bases,
 * which route eval, number and test through the subclass's compute. `+`, `==`, `!=` and the rarer
 * operators read operands through Operand and fall back to apply, the general rules. makeAssign
 * turns matching assignments into UpdateNode, which changes a number where it is stored.
 */
#include "lang/eval_support.h"
#include "runner/error.h"

#include <cstdint>

// Linear search over the operator spellings; any other text, such as `**`, maps to BinKind::Other,
// which apply turns into a default Value.
static BinKind binKind(const std::string& op) {
    static const std::pair<const char*, BinKind> table[] = {
        {"+", BinKind::Add},  {"-", BinKind::Sub},  {"*", BinKind::Mul},    {"/", BinKind::Div},
        {"%", BinKind::Mod},  {"==", BinKind::Eq},  {"!=", BinKind::Ne},    {"<", BinKind::Lt},
        {">", BinKind::Gt},   {"<=", BinKind::Le},  {">=", BinKind::Ge},    {"&&", BinKind::And},
        {"||", BinKind::Or},  {"^", BinKind::Xor},  {"&", BinKind::BitAnd}, {"|", BinKind::BitOr},
        {"<<", BinKind::Shl}, {">>", BinKind::Shr},
    };
    for (auto& [text, kind] : table)
        if (op == text) return kind;
    return BinKind::Other;
}

// A node is pure only if both operands are; shaped and operandNumber use this flag to decide
// whether evaluating the right operand can run code.
BinOp::BinOp(NodePtr l, std::string o, NodePtr r)
    : left(std::move(l)), right(std::move(r)), op(std::move(o)), kind(binKind(op)) {
    pure = left->pure && right->pure;
}

// Called only when at least one side is a string. When the left one is, the right is appended as
// text or converted; otherwise the right is the string, so `1 + "a"` converts 1 and appends "a".
static Value concat(const Value& l, const Value& r) {
#ifdef KRIN_FUZZING
    // Fuzzing builds refuse results over 2^20 bytes before any copy is made.
    if (l.text().size() + r.text().size() > (1u << 20)) error("fuzz: string too long");
#endif
    if (l.is(ValueType::String)) {
        if (r.is(ValueType::String)) return l.append(r.text());
        return l.append(valueToString(r, 0));
    }
    std::string s = valueToString(l, 0);
    s += r.text();
    return Value::string(std::move(s));
}

// Marks the failing node, then raises the error; it never returns, so the arith branches need no
// value after it, and the cold attribute keeps it out of the inlined fast paths.
[[noreturn, gnu::cold, gnu::noinline]] static void failAt(const Node* node, const char* message) {
    node->mark();
    error(message);
}

// The operators that read both operands as numbers; inlined, as the
// compiler would leave `%` a call of its own.
template <BinKind K>
[[gnu::always_inline]] static inline double arith(const Node* node, double a, double b) {
    if constexpr (K == BinKind::Sub) return a - b;
    if constexpr (K == BinKind::Mul) return a * b;
    if constexpr (K == BinKind::Div) {
        if (b == 0) failAt(node, "can't divide by zero u silly goose");
        return a / b;
    }
    if constexpr (K == BinKind::Mod) {
        // The remainder works on the 32-bit integer views and keeps the dividend's sign, as C++
        // `%` does: -7 % 3 is -1.
        int32_t x = intView(a), y = intView(b);
        if (y == 0) failAt(node, "can't modulo by zero u silly goose");
        // INT32_MIN % -1 is undefined in C++ because the quotient 2^31 does not fit in int32_t, so
        // it is rejected like a zero divisor.
        if (x == INT32_MIN && y == -1) failAt(node, "that modulo is too big to fit, u silly goose");
        return x % y;
    }
    if constexpr (K == BinKind::Shl) {
        // Shifted as unsigned so bits leaving the top are dropped without signed overflow, then
        // read back as int32_t; the count is masked to 0..31, so `1 << 33` gives 2.
        uint32_t bits = static_cast<uint32_t>(intView(a)) << (intView(b) & 31);
        return static_cast<int32_t>(bits);
    }
    // Uses the same 0..31 count masking as `<<`.
    if constexpr (K == BinKind::Shr) return intView(a) >> (intView(b) & 31);
    // Comparisons return 1 or 0 as a double; CompareOp turns that back into a bool.
    if constexpr (K == BinKind::Lt) return a < b;
    if constexpr (K == BinKind::Gt) return a > b;
    if constexpr (K == BinKind::Le) return a <= b;
    if constexpr (K == BinKind::Ge) return a >= b;
}

// The general rules for two already computed Values, used when a specialised node's fast path does
// not apply (AddOp::slow, OtherOp). `+` concatenates if either side is a string and otherwise adds
// the num() of each.
static Value apply(const BinOp* node, const Value& l, const Value& r) {
    switch (node->kind) {
    case BinKind::Add:
        if (l.is(ValueType::String) || r.is(ValueType::String)) return concat(l, r);
        return Value::number(l.num() + r.num());
    case BinKind::Sub: return Value::number(arith<BinKind::Sub>(node, l.num(), r.num()));
    case BinKind::Mul: return Value::number(arith<BinKind::Mul>(node, l.num(), r.num()));
    case BinKind::Div: return Value::number(arith<BinKind::Div>(node, l.num(), r.num()));
    case BinKind::Mod: return Value::number(arith<BinKind::Mod>(node, l.num(), r.num()));
    case BinKind::Shl: return Value::number(arith<BinKind::Shl>(node, l.num(), r.num()));
    case BinKind::Shr: return Value::number(arith<BinKind::Shr>(node, l.num(), r.num()));
    case BinKind::Eq: return Value::boolean(valuesEqual(l, r));
    case BinKind::Ne: return Value::boolean(!valuesEqual(l, r));
    case BinKind::Lt: return Value::boolean(l.num() < r.num());
    case BinKind::Gt: return Value::boolean(l.num() > r.num());
    case BinKind::Le: return Value::boolean(l.num() <= r.num());
    case BinKind::Ge: return Value::boolean(l.num() >= r.num());
    // Both operands are already evaluated here, so `&&` and `||` combine truthiness without
    // skipping the right side.
    case BinKind::And: return Value::boolean(l.truthy() && r.truthy());
    case BinKind::Or: return Value::boolean(l.truthy() || r.truthy());
    case BinKind::Xor:
        // With two numbers `^` is bitwise on the integer views (6 ^ 3 is 5); otherwise it is a
        // logical exclusive or of truthiness.
        if (l.is(ValueType::Number) && r.is(ValueType::Number))
            return Value::number(intView(l) ^ intView(r));
        return Value::boolean(l.truthy() != r.truthy());
    case BinKind::BitAnd:
        if (l.is(ValueType::Number) && r.is(ValueType::Number))
            return Value::number(intView(l) & intView(r));
        // `&` and `|` on anything but two numbers give a default Value.
        return Value();
    case BinKind::BitOr:
        if (l.is(ValueType::Number) && r.is(ValueType::Number))
            return Value::number(intView(l) | intView(r));
        return Value();
    case BinKind::Other: return Value();
    }
    // Reached only if kind holds a value outside the enumerators handled above.
    return Value();
}

namespace {
// How an operand read as a number is read, chosen when parsed.
enum class NumRead : uint8_t { Var, Lit, Any };

// Decides at parse time how readNumber reads an operand; anything neither a variable nor a literal
// takes the Any path.
NumRead numReadOf(const Node* n) {
    if (n->shape == Node::Shape::Var) return NumRead::Var;
    if (n->shape == Node::Shape::Literal) return NumRead::Lit;
    return NumRead::Any;
}

// Resolved at compile time, so each specialised node carries only the read for its operand shapes:
// a variable lookup, the literal's stored number, a variable's property, or the node's virtual
// number().
template <NumRead R> [[gnu::always_inline]] inline double readNumber(Node* n) {
    if constexpr (R == NumRead::Var) return lookupVar(n)->num();
    if constexpr (R == NumRead::Lit) return static_cast<Literal*>(n)->value.num();
    if constexpr (R == NumRead::Any) {
        // A variable's property, as `b.x`, without a virtual call.
        if (n->varProperty) return static_cast<PropAccess*>(n)->numberOfVar();
        return n->number();
    }
}

// Operators whose value is always a number; `Op::compute` works it out, and
// no Value is made unless one is asked for.
template <class Op> class NumberOp : public BinOp {
  public:
    // Marking the node numeric lets a parent operator choose Read::Num for it and call numberOf
    // instead of building a Value.
    NumberOp(NodePtr l, const std::string& op, NodePtr r) : BinOp(std::move(l), op, std::move(r)) {
        numeric = true;
    }
    Value eval() override { return Value::number(self().compute()); }
    double number() override { return self().compute(); }
    // A number is true when non-zero, so `x - x` tests false.
    bool test() override { return self().compute() != 0; }

  private:
    Op& self() { return static_cast<Op&>(*this); }
};

// Arithmetic on two numbers.
template <BinKind K, NumRead L, NumRead R> class ArithOp final : public NumberOp<ArithOp<K, L, R>> {
  public:
    using NumberOp<ArithOp>::NumberOp;
    [[gnu::always_inline]] double compute() {
        // The left operand is read into a first, so it is evaluated before the right one.
        double a = readNumber<L>(this->left.get());
        return arith<K>(this, a, readNumber<R>(this->right.get()));
    }
};

// `x % d` for a literal d other than 0 and -1: the remainder by two
// multiplications instead of a division, as a compiler does for a constant
// divisor (the magnitudes' remainder, with the dividend's sign).
class FixedDivisor {
  public:
    // magnitude_ is |d| computed in unsigned arithmetic, so d = INT32_MIN gives 2^31 without
    // overflow. inverse_ is floor((2^64 - 1) / magnitude_) + 1, a 64-bit fixed-point reciprocal:
    // for d = 3 it is 0x5555555555555556, and for d = 1 it wraps to 0, which makes every remainder
    // 0.
    explicit FixedDivisor(int32_t d)
        : magnitude_(d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d)),
          inverse_(UINT64_MAX / magnitude_ + 1) {}
    // Zero has no remainder and -1 is kept out as in arith; modByLiteral leaves both to the
    // ArithOp path, which reports the error at run time.
    static bool suits(int32_t d) { return d != 0 && d != -1; }
    // inverse_ * size, wrapped to 64 bits, is the fractional part of size / magnitude_ scaled by
    // 2^64; multiplying it by magnitude_ and keeping the high 64 bits gives the remainder. For 7 %
    // 3, fraction is 0x555555555555555A, and times 3 that is 0x1000000000000000E, whose high half
    // is 1.
    [[gnu::always_inline]] int32_t remainder(int32_t x) const {
        uint32_t size = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
        uint64_t fraction = inverse_ * size;
        // The high half of fraction * magnitude_: one multiplication where
        // the machine has 128-bit products.
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
        auto r =
            static_cast<int32_t>((static_cast<unsigned __int128>(fraction) * magnitude_) >> 64);
#else
        // The same high half from 32-bit pieces: the upper word times magnitude_ plus the carry
        // from the lower word's product. Since magnitude_ is at most 2^31, the sum fits in 64
        // bits, and shifting by 32 more keeps bits 64 and up.
        uint64_t high =
            (fraction >> 32) * magnitude_ + (((fraction & 0xffffffffu) * magnitude_) >> 32);
        int32_t r = static_cast<int32_t>(high >> 32);
#endif
        // The remainder takes the dividend's sign: -7 % 3 gives -1, and 7 % -3 gives 1.
        return x < 0 ? -r : r;
    }

  private:
    uint32_t magnitude_;
    uint64_t inverse_;
};

// `%` by a fixed literal: the left operand is read by L, while the right node is kept as a child
// but only the divisor captured at parse time in divisor_ is used.
template <NumRead L> class ModByLiteral final : public NumberOp<ModByLiteral<L>> {
  public:
    ModByLiteral(NodePtr l, const std::string& op, NodePtr r, int32_t d)
        : NumberOp<ModByLiteral>(std::move(l), op, std::move(r)), divisor_(d) {}
    [[gnu::always_inline]] double compute() {
        return divisor_.remainder(intView(readNumber<L>(this->left.get())));
    }

  private:
    FixedDivisor divisor_;
};

// `%` by a literal number that suits a fixed divisor, or null.
NodePtr modByLiteral(NodePtr& l, const std::string& op, NodePtr& r) {
    // Returns null before moving anything, so makeBinOp can still hand l and r to the general Mod
    // path; only a successful match moves them out.
    if (r->shape != Node::Shape::Literal) return nullptr;
    const Value& v = static_cast<Literal*>(r.get())->value;
    if (!v.is(ValueType::Number)) return nullptr;
    // The divisor is the integer view of the literal, the same value arith<Mod> would use, so a
    // literal 0 is refused here and keeps its run-time division-by-zero error.
    int32_t d = intView(v.num());
    if (!FixedDivisor::suits(d)) return nullptr;
    // Only the left operand's reader varies, since the right one is the literal, giving three
    // classes.
    switch (numReadOf(l.get())) {
    case NumRead::Var:
        return std::make_shared<ModByLiteral<NumRead::Var>>(std::move(l), op, std::move(r), d);
    case NumRead::Lit:
        return std::make_shared<ModByLiteral<NumRead::Lit>>(std::move(l), op, std::move(r), d);
    default: return std::make_shared<ModByLiteral<NumRead::Any>>(std::move(l), op, std::move(r), d);
    }
}

// Operators that make a boolean, whose number is 0; `Op::compute` decides.
template <class Op> class BooleanOp : public BinOp {
  public:
    using BinOp::BinOp;
    Value eval() override { return Value::boolean(self().compute()); }
    // compute still runs, so operand side effects and errors happen even when only the number is
    // wanted.
    double number() override { return self().compute(), 0.0; }
    bool test() override { return self().compute(); }

  private:
    Op& self() { return static_cast<Op&>(*this); }
};

// Numeric comparison (`<`, `>`, `<=`, `>=`) with operands read by L and R, the left one first.
template <BinKind K, NumRead L, NumRead R>
class CompareOp final : public BooleanOp<CompareOp<K, L, R>> {
  public:
    using BooleanOp<CompareOp>::BooleanOp;
    [[gnu::always_inline]] bool compute() {
        double a = readNumber<L>(this->left.get());
        return arith<K>(this, a, readNumber<R>(this->right.get())) != 0;
    }
};

// The second half of the dispatch: with L fixed by numeric, picks R from the right operand's
// shape, giving three classes per L and nine per operator.
template <template <BinKind, NumRead, NumRead> class Op, BinKind K, NumRead L>
NodePtr numericRight(NodePtr l, const std::string& op, NodePtr r) {
    switch (numReadOf(r.get())) {
    case NumRead::Var:
        return std::make_shared<Op<K, L, NumRead::Var>>(std::move(l), op, std::move(r));
    case NumRead::Lit:
        return std::make_shared<Op<K, L, NumRead::Lit>>(std::move(l), op, std::move(r));
    default: return std::make_shared<Op<K, L, NumRead::Any>>(std::move(l), op, std::move(r));
    }
}

template <template <BinKind, NumRead, NumRead> class Op, BinKind K>
NodePtr numeric(NodePtr l, const std::string& op, NodePtr r) {
    switch (numReadOf(l.get())) {
    case NumRead::Var: return numericRight<Op, K, NumRead::Var>(std::move(l), op, std::move(r));
    case NumRead::Lit: return numericRight<Op, K, NumRead::Lit>(std::move(l), op, std::move(r));
    default: return numericRight<Op, K, NumRead::Any>(std::move(l), op, std::move(r));
    }
}

// How an operand of `+`, `==` or `!=` is read, chosen when parsed.
enum class Read : uint8_t {
    Var,  // in place
    Copy, // a variable copied, since the other operand may change it
    Lit,  // in place
    Num,  // a node whose value is always a number
    Prop, // a variable's property, in place
    Any,  // evaluated
};

// Each reader keeps only what its kind needs, so reading a variable or a
// literal makes no Value at all.
template <Read R> struct Operand;

template <> struct Operand<Read::Num> {
    double d;
    // A numeric node is evaluated once, straight to a double; ref makes a Value only on the slow
    // path, in the caller's tmp, which must outlive the returned reference.
    [[gnu::always_inline]] explicit Operand(Node* n) : d(numberOf(n)) {}
    bool isNumber() const { return true; }
    double number() const { return d; }
    const Value& ref(Value& tmp) const { return tmp = Value::number(d); }
};

// Points at a Value owned elsewhere. It is valid only while nothing runs that could rebind the
// variable, which is why shaped copies a left variable when the right operand may run code.
struct InPlace {
    const Value* p;
    bool isNumber() const { return p->type == ValueType::Number; }
    double number() const { return p->n; }
    const Value& ref(Value&) const { return *p; }
};

template <> struct Operand<Read::Var> : InPlace {
    [[gnu::always_inline]] explicit Operand(Node* n) : InPlace{lookupVar(n)} {}
};

template <> struct Operand<Read::Lit> : InPlace {
    [[gnu::always_inline]] explicit Operand(Node* n) : InPlace{&static_cast<Literal*>(n)->value} {}
};

// Owns its Value, so later evaluation of the other operand cannot change what was read.
struct Held {
    Value v;
    bool isNumber() const { return v.type == ValueType::Number; }
    double number() const { return v.n; }
    const Value& ref(Value&) const { return v; }
};

template <> struct Operand<Read::Prop> {
    Value held; // a vector's coordinate; made before p points at it
    const Value* p;
    // held is declared before p, so it is constructed first and entryOfVar may fill it and return
    // its address; reordering the members would leave p pointing at an unconstructed Value.
    [[gnu::always_inline]] explicit Operand(Node* n)
        : p(static_cast<PropAccess*>(n)->entryOfVar(held)) {}
    bool isNumber() const { return p->type == ValueType::Number; }
    double number() const { return p->n; }
    const Value& ref(Value&) const { return *p; }
};

template <> struct Operand<Read::Copy> : Held {
    // A snapshot of the variable's value, taken before the right operand runs.
    explicit Operand(Node* n) : Held{*lookupVar(n)} {}
};

template <> struct Operand<Read::Any> : Held {
    // Evaluates the node; since a is constructed before b in each method, the left operand always
    // runs first.
    explicit Operand(Node* n) : Held{n->eval()} {}
};

template <Read L, Read R> class AddOp final : public BinOp {
  public:
    // Two numbers always add up to a number: readers then take it as one.
    AddOp(NodePtr l, const std::string& op, NodePtr r) : BinOp(std::move(l), op, std::move(r)) {
        // If either side might be a string, the sum might be one, so the flag stays false.
        numeric = left->numeric && right->numeric;
    }
    Value eval() override {
        Operand<L> a(left.get());
        Operand<R> b(right.get());
        // Fast path: two numbers add without building Values; anything else, such as a string on
        // either side, goes to slow and apply.
        if (a.isNumber() && b.isNumber()) return Value::number(a.number() + b.number());
        return slow(a, b);
    }
    double number() override {
        Operand<L> a(left.get());
        Operand<R> b(right.get());
        if (a.isNumber() && b.isNumber()) return a.number() + b.number();
        // A non-number result, such as a concatenated string, is turned into a number by num().
        return slow(a, b).num();
    }
    bool test() override {
        Operand<L> a(left.get());
        Operand<R> b(right.get());
        if (a.isNumber() && b.isNumber()) return a.number() + b.number() != 0;
        return slow(a, b).truthy();
    }

  private:
    // Kept out of line so the three fast paths stay small; t1 and t2 live until apply returns,
    // backing any Value a Num reader builds.
    [[gnu::noinline]] Value slow(const Operand<L>& a, const Operand<R>& b) {
        Value t1, t2;
        return apply(this, a.ref(t1), b.ref(t2));
    }
};

template <Read L, Read R, bool Equal> class EqualOp final : public BooleanOp<EqualOp<L, R, Equal>> {
  public:
    using BooleanOp<EqualOp>::BooleanOp;
    [[gnu::always_inline]] bool compute() {
        Operand<L> a(this->left.get());
        Operand<R> b(this->right.get());
        // (a == b) == Equal gives the result for `==` when Equal is true and its negation for
        // `!=`.
        if (a.isNumber() && b.isNumber()) return (a.number() == b.number()) == Equal;
        Value t1, t2;
        const Value &l = a.ref(t1), &r = b.ref(t2);
        // Most tests against null or between tables end here.
        if (l.type != r.type) return !Equal;
        // Same type from here: two nulls are equal, and two tables only if they are the same
        // object, whatever their entries.
        if (l.type == ValueType::Null) return Equal;
        if (l.type == ValueType::Table) return (l.obj == r.obj) == Equal;
        // Other types of the same kind use the shared valuesEqual rules.
        return valuesEqual(l, r) == Equal;
    }
};

// The rarer operators (`&&`, `||`, `^`, `&`, `|`): both operands, then the
// general rules.
template <Read L, Read R> class OtherOp final : public BinOp {
  public:
    using BinOp::BinOp;
    Value eval() override {
        // Both operands are read, left first, before apply combines them.
        Operand<L> a(left.get());
        Operand<R> b(right.get());
        Value t1, t2;
        return apply(this, a.ref(t1), b.ref(t2));
    }
    bool test() override {
        Operand<L> a(left.get());
        Operand<R> b(right.get());
        Value t1, t2;
        const Value &l = a.ref(t1), &r = b.ref(t2);
        // `&&` and `||` need no result Value, only the truthiness of the two operands already
        // read; the other kinds build the Value via apply and test it.
        if (kind == BinKind::And) return l.truthy() && r.truthy();
        if (kind == BinKind::Or) return l.truthy() || r.truthy();
        return apply(this, l, r).truthy();
    }
};

// Binds Equal so that EqualOp fits the two-parameter Op template that shaped and shapedRight
// expect.
template <bool Equal> struct EqualFor {
    template <Read L, Read R> using Op = EqualOp<L, R, Equal>;
};

// Order matters: numeric wins over shape, so a numeric node is always read through numberOf; a
// variable's property comes after the variable and literal checks.
Read readOf(const Node* n) {
    if (n->numeric) return Read::Num;
    if (n->shape == Node::Shape::Var) return Read::Var;
    if (n->shape == Node::Shape::Literal) return Read::Lit;
    if (n->varProperty) return Read::Prop;
    return Read::Any;
}

// Chooses the right reader. The right operand is read last, so nothing runs after it that could
// move an entry it points at, and it needs no Copy or Any downgrade.
template <template <Read, Read> class Op, Read L>
NodePtr shapedRight(NodePtr l, const std::string& op, NodePtr r) {
    switch (readOf(r.get())) {
    case Read::Var: return std::make_shared<Op<L, Read::Var>>(std::move(l), op, std::move(r));
    case Read::Lit: return std::make_shared<Op<L, Read::Lit>>(std::move(l), op, std::move(r));
    case Read::Num: return std::make_shared<Op<L, Read::Num>>(std::move(l), op, std::move(r));
    case Read::Prop: return std::make_shared<Op<L, Read::Prop>>(std::move(l), op, std::move(r));
    default: return std::make_shared<Op<L, Read::Any>>(std::move(l), op, std::move(r));
    }
}

// Picks the operand readers: a variable on the left is copied when the
// right operand may run code.
template <template <Read, Read> class Op>
NodePtr shaped(NodePtr l, const std::string& op, NodePtr r) {
    Read left = readOf(l.get());
    // Evaluating a general right node could reassign the left variable: in `x + f()`, f could
    // change x, and the copy keeps the value x had before f ran.
    if (left == Read::Var && r->shape == Node::Shape::Other) left = Read::Copy;
    // An entry read in place must not move while the right one runs code.
    if (left == Read::Prop && !r->pure) left = Read::Any;
    switch (left) {
    case Read::Var: return shapedRight<Op, Read::Var>(std::move(l), op, std::move(r));
    case Read::Copy: return shapedRight<Op, Read::Copy>(std::move(l), op, std::move(r));
    case Read::Lit: return shapedRight<Op, Read::Lit>(std::move(l), op, std::move(r));
    case Read::Num: return shapedRight<Op, Read::Num>(std::move(l), op, std::move(r));
    case Read::Prop: return shapedRight<Op, Read::Prop>(std::move(l), op, std::move(r));
    default: return shapedRight<Op, Read::Any>(std::move(l), op, std::move(r));
    }
}
} // namespace

// Entry point for binary operator nodes: the kind selects the class, and the helpers pick operand
// readers. Operators not listed (`&&`, `||`, `^`, `&`, `|`, unknown text) become OtherOp.
NodePtr makeBinOp(NodePtr l, const std::string& op, NodePtr r) {
    switch (binKind(op)) {
    case BinKind::Add: return shaped<AddOp>(std::move(l), op, std::move(r));
#define KRIN_NUMERIC(K, Class)                                                                     \
    case BinKind::K: return numeric<Class, BinKind::K>(std::move(l), op, std::move(r));
        KRIN_NUMERIC(Sub, ArithOp)
        KRIN_NUMERIC(Mul, ArithOp)
        KRIN_NUMERIC(Div, ArithOp)
    case BinKind::Mod:
        // Tries the multiply-based remainder first; when it declines, l and r are untouched and go
        // to the general ArithOp.
        if (NodePtr fixed = modByLiteral(l, op, r)) return fixed;
        return numeric<ArithOp, BinKind::Mod>(std::move(l), op, std::move(r));
        KRIN_NUMERIC(Shl, ArithOp)
        KRIN_NUMERIC(Shr, ArithOp)
        KRIN_NUMERIC(Lt, CompareOp)
        KRIN_NUMERIC(Gt, CompareOp)
        KRIN_NUMERIC(Le, CompareOp)
        KRIN_NUMERIC(Ge, CompareOp)
#undef KRIN_NUMERIC
    case BinKind::Eq: return shaped<EqualFor<true>::Op>(std::move(l), op, std::move(r));
    case BinKind::Ne: return shaped<EqualFor<false>::Op>(std::move(l), op, std::move(r));
    default: return shaped<OtherOp>(std::move(l), op, std::move(r));
    }
}

// kind_ is the operator's first character only for `!`, `~` and `-`; any other text gives 0, whose
// eval simply returns the operand's value.
UnaryOp::UnaryOp(std::string o, NodePtr e)
    : op(std::move(o)), operand(std::move(e)),
      kind_(op == "!" || op == "~" || op == "-" ? op[0] : 0) {
    // `~` and `-` always give numbers while `!` gives a boolean, so only the first two are
    // numeric.
    numeric = kind_ == '~' || kind_ == '-';
    pure = operand->pure;
}

Value UnaryOp::eval() {
    switch (kind_) {
    // `!` goes through test, so the operand can answer without building a Value.
    case '!': return Value::boolean(!operand->test());
    case '~': return Value::number(~intView(numberOf(operand.get())));
    case '-': return Value::number(-numberOf(operand.get()));
    default: return operand->eval();
    }
}

double UnaryOp::number() {
    switch (kind_) {
    // As in BooleanOp, the test still runs for its effects, and the number is 0.
    case '!': return operand->test(), 0.0;
    case '~': return ~intView(numberOf(operand.get()));
    case '-': return -numberOf(operand.get());
    default: return operand->number();
    }
}

bool UnaryOp::test() {
    // Other kinds build the Value and take its truthiness, so `-x` tests true for any non-zero x.
    return kind_ == '!' ? !operand->test() : eval().truthy();
}

namespace {
// The right operand of an update as a number. False when it is not one;
// then it ran only if it is pure, so the general path may run it again.
[[gnu::always_inline]] inline bool operandNumber(Node* operand, double& out) {
    // A variable is read straight from the bindings; a missing or non-number binding gives false
    // without evaluating anything.
    if (operand->shape == Node::Shape::Var) {
        Value* v = bindings().lookup(static_cast<VarAccess*>(operand)->name);
        if (!v || v->type != ValueType::Number) return false;
        out = v->n;
        return true;
    }
    // A numeric node always yields a number, even if it runs code, so it is used directly.
    if (operand->numeric) {
        out = numberOf(operand);
        return true;
    }
    // An impure operand is left unrun, so the general assignment evaluates it exactly once.
    if (!operand->pure) return false;
    Value v = operand->eval();
    // If a pure operand's value is not a number, the general path evaluates it again, which is
    // harmless because it is pure.
    out = v.n;
    return v.type == ValueType::Number;
}

// `x = x + e` and `x = x - e`, or with `t.p` for `x` and `t` a variable:
// a number is updated where it lives; anything else takes the general
// assignment.
template <BinKind K, bool OnProperty> class UpdateNode final : public AssignNode {
  public:
    using AssignNode::AssignNode;
    // Both eval and exec try the in-place update first and otherwise run the general AssignNode
    // path.
    Value eval() override {
        double result;
        if (update(result)) return Value::number(result);
        return AssignNode::eval();
    }
    void exec() override {
        double result;
        if (!update(result)) AssignNode::exec();
    }

  private:
    // Where the number to update lives, if it is a number.
    Value* slot() {
        // The object must be a variable holding a table; its entry is found through the cached
        // lookup in entry_.
        if constexpr (OnProperty) {
            Value* t = bindings().lookup(static_cast<VarAccess*>(prop_->object.get())->name);
            if (!t || t->type != ValueType::Table) return nullptr;
            auto* table = static_cast<Environment*>(t->obj);
            // A table with setters always takes the general path and is never written in place.
            if (table->hasSetters) return nullptr;
            return entry_.find(table, prop_->key);
        } else {
            return bindings().lookup(var_->name);
        }
    }

    // The slot is checked before the operand runs, so a non-number target falls back without the
    // operand having run. For x = 5 and `x = x - 2`: a is 5, b is 2, and 3 is written into the
    // slot.
    [[gnu::always_inline]] bool update(double& result) {
        Value* slot = this->slot();
        if (!slot || slot->type != ValueType::Number) return false;
        // The right operand of `x + e` or `x - e`; the left is the target itself, read through the
        // slot instead.
        Node* operand = static_cast<BinOp*>(value.get())->right.get();
        double a = slot->n, b;
        if (!operandNumber(operand, b)) return false;
        result = K == BinKind::Add ? a + b : a - b;
        // A pure operand ran no code that could move the slot, so the number is written where it
        // was found.
        if (operand->pure)
            slot->n = result;
        else // the operand ran code that may have moved or rebound the target
            store<false>(Value::number(result));
        return true;
    }

    PropertyCache entry_;
};

// Compares by name, so both nodes must be plain variable reads; any other node gives false.
bool sameVariable(const Node* a, const Node* b) {
    auto* x = dynamic_cast<const VarAccess*>(a);
    auto* y = dynamic_cast<const VarAccess*>(b);
    return x && y && x->name == y->name;
}

// `t.p` twice, with the same variable `t`.
bool sameProperty(const Node* a, const Node* b) {
    auto* x = dynamic_cast<const PropAccess*>(a);
    auto* y = dynamic_cast<const PropAccess*>(b);
    // Both the property and the object variable must match: `a.p = b.p + 1` stays a general
    // assignment.
    return x && y && x->property == y->property && sameVariable(x->object.get(), y->object.get());
}

// Picks the Add or Sub instantiation; makeAssign calls it only for those two kinds.
template <bool OnProperty> NodePtr makeUpdate(BinKind kind, NodePtr target, NodePtr value) {
    if (kind == BinKind::Add)
        return std::make_shared<UpdateNode<BinKind::Add, OnProperty>>(std::move(target),
                                                                      std::move(value));
    return std::make_shared<UpdateNode<BinKind::Sub, OnProperty>>(std::move(target),
                                                                  std::move(value));
}
} // namespace

// Only `target = target + e` and `target = target - e`, with the target on the left, are updated
// in place; `x = 1 + x` or `x = y + 1` get a plain AssignNode.
NodePtr makeAssign(NodePtr target, NodePtr value) {
    auto* bin = dynamic_cast<BinOp*>(value.get());
    if (bin && (bin->kind == BinKind::Add || bin->kind == BinKind::Sub)) {
        if (sameVariable(target.get(), bin->left.get()))
            return makeUpdate<false>(bin->kind, std::move(target), std::move(value));
        if (sameProperty(target.get(), bin->left.get()))
            return makeUpdate<true>(bin->kind, std::move(target), std::move(value));
    }
    return std::make_shared<AssignNode>(std::move(target), std::move(value));
}
