/*
 * Compiles Squirrel source to register bytecode in one pass, without a syntax tree: the parser
 * pulls tokens one at a time and appends instructions to the prototype of the function being read.
 * Functions nest through a chain of FuncState objects, and m_fs points to the innermost.
 * Expression parsers return an Exp, which says where a value is or how to fetch it, so the caller
 * can still assign to it, call it or load it. Registers are handed out like a stack, locals at the
 * bottom and temporaries above them. Loop conditions and steps are compiled, cut out and placed
 * again after the body. An error is stored in the caller's error object and unwinds by exception
 * to Compile, which returns false.
 */
#include "squirrel/sq_compiler.h"

#include <cstdio>
#include <memory>
#include <unordered_map>

#include "squirrel/sq_lexer.h"
#include "squirrel/sq_opcodes.h"
#include "squirrel/sq_vm.h"

namespace {

// Carries no data, because Error has filled m_err before it is thrown.
struct CompileFailure {};

// An expression being compiled: where its value is or how to reach it.
struct Exp {
  enum Kind { VALUE, LOCAL, FREE, FIELD, VARGV } k = VALUE;
  int reg = 0;     // VALUE/LOCAL: register; FREE: free-variable index; FIELD: object register
  int key = -1;    // FIELD: key register (-1: literal key `lit`); VARGV: index register
  int lit = -1;
  bool root = false;  // FIELD: name lookup falling back to the root table
  bool isbase = false;    // VALUE: the `base` of the current method
  bool selfthis = false;  // FIELD of `base`: a call passes the current `this`
};

constexpr size_t kNoDebugRecord = ~size_t(0);  // a hidden local the debugger does not list

// A local's register equals its index in FuncState::locals. IsTemp, EndScope and DeclareLocal
// depend on this.
struct LocalVar {
  SQObjectPtr name;
  int reg;
  size_t info;  // index of its debug record
};

// breaks and continues hold the positions of jumps whose targets are not known yet. traps is the
// number of open try blocks at loop entry, so a jump out knows how many to close. A switch is
// entered here too, for the sake of `break`.
struct LoopInfo {
  std::vector<int> breaks;
  std::vector<int> continues;
  int traps;
  bool isswitch;
};

// State of one function while it is compiled. It lives on the C stack of the parser and is linked
// to the enclosing function through parent.
struct FuncState {
  FuncState* parent = nullptr;
  SQObjectPtr protoobj;
  SQFunctionProto* proto = nullptr;
  std::vector<LocalVar> locals;
  std::vector<LoopInfo> loops;
  // Maps a string's address to its literal index; this works because equal strings share one
  // object.
  std::unordered_map<const void*, int> strlits;
  std::unordered_map<uint64_t, int> numlits;
  // The next free register; those below it are in use.
  int top = 0;
  int traps = 0;
  // The latest position known to be a jump target. The instruction just before it must not be
  // altered as if it alone produced the value, since another path can arrive there.
  int lasttarget = -1;
  int lastline = -1;
};

// Lists instructions whose result goes to register a alone, so changing a redirects the result.
// OP_LOADNULLS is left out because it fills a run of registers, and OP_AND and OP_OR because they
// also jump.
bool WritesOnlyA(uint8_t op) {
  switch (op) {
    case OP_LOADK: case OP_LOADINT: case OP_LOADFLOAT: case OP_LOADBOOL: case OP_LOADROOT:
    case OP_MOVE: case OP_GETFREE: case OP_GET: case OP_GETK: case OP_SET: case OP_NEWSLOT:
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR:
    case OP_BXOR: case OP_SHL: case OP_SHR: case OP_USHR: case OP_EQ: case OP_NE: case OP_LT:
    case OP_LE: case OP_GT: case OP_GE: case OP_CMP3: case OP_ADDI: case OP_NEG: case OP_NOT:
    case OP_BNOT: case OP_TYPEOF: case OP_CLONE: case OP_IN: case OP_INSTANCEOF: case OP_CLOSURE:
    case OP_VARGC: case OP_VARGV: case OP_DELETE: case OP_RESUME:
      return true;
    default:
      return false;
  }
}

const char* TokenName(int t) {
  switch (t) {
    case TK_IDENTIFIER: return "IDENTIFIER";
    case TK_STRING_LITERAL: return "STRING_LITERAL";
    case TK_INTEGER: return "INTEGER";
    case TK_FLOAT: return "FLOAT";
    case TK_WHILE: return "while";
    case TK_IN: return "in";
    case TK_CATCH: return "catch";
    case TK_DOUBLE_COLON: return "::";
    // Single-character tokens end here; Expect prints those as the character itself.
    default: return nullptr;
  }
}

class Compiler {
 public:
  Compiler(SQSharedState* ss, const char* src, size_t size, const char* sourcename, SQCompileError& err)
      : m_ss(ss), m_lex(src, size), m_source(ss->Str(sourcename ? sourcename : "unknown")), m_err(err) {}

  bool Compile(SQObjectPtr& out) {
    try {
      FuncState fs;
      Open(fs, nullptr, m_ss->Str("main"));
      // The parser works with one token of lookahead in m_tok, so the first must be read before
      // any statement.
      Lex();
      while (m_tok != TK_EOB) {
        Statement();
        // A statement that ended with '}' or ';' needs no further separator.
        if (m_lex.m_prevtoken != '}' && m_lex.m_prevtoken != ';') OptionalSemicolon();
      }
      Close(fs, out);
      return true;
    } catch (CompileFailure&) {
      // Unwinding has destroyed the FuncState objects that m_fs pointed to.
      m_fs = nullptr;
      return false;
    }
  }

 private:
  SQSharedState* m_ss;
  SQLexer m_lex;
  SQObjectPtr m_source;
  SQCompileError& m_err;
  FuncState* m_fs = nullptr;
  int m_tok = 0;
  int m_depth = 0;  // nesting of statements and expressions being parsed

  // Bounds the parser's recursion so that hostile nesting fails to compile
  // instead of exhausting the C stack.
  struct DepthGuard {
    Compiler* c;
    explicit DepthGuard(Compiler* cc) : c(cc) {
      // Statement, Expression and Unary each count one level. A plain expression statement reaches
      // 3 and each '(' adds 2, so 148 nested parentheses reach 299 and pass, while 149 reach 301
      // and fail.
      if (++c->m_depth > 300) c->Error("script too deeply nested");
    }
    ~DepthGuard() { c->m_depth--; }
  };

  [[noreturn]] void Error(const std::string& msg) {
    m_err.message = msg;
    // The position is where the lexer stands now, which is at or after the offending token, as
    // that has been read already.
    m_err.line = m_lex.m_currentline;
    m_err.column = m_lex.m_currentcolumn;
    throw CompileFailure();
  }

  void Lex() {
    m_tok = m_lex.Lex();
    // Negative token values stand for lexer errors, so the rest of the parser need not check for
    // them.
    if (m_tok < 0) Error(m_lex.Error());
  }

  SQObjectPtr Expect(int t) {
    if (m_tok != t) {
      const char* n = TokenName(t);
      char buf[64];
      if (n)
        std::snprintf(buf, sizeof buf, "expected '%s'", n);
      else
        std::snprintf(buf, sizeof buf, "expected '%c'", char(t));
      Error(buf);
    }
    SQObjectPtr ret;
    // The text must be taken before Lex, which overwrites m_string with the next token. Other
    // tokens return null.
    if (t == TK_IDENTIFIER || t == TK_STRING_LITERAL) ret = m_ss->Str(m_lex.m_string.data(), SQInteger(m_lex.m_string.size()));
    Lex();
    return ret;
  }

  // A line break before the current token ends a statement as well as ';' does; '}' and the end of
  // input do so without being consumed.
  bool IsEndOfStatement() const {
    return m_lex.m_prevtoken == '\n' || m_tok == TK_EOB || m_tok == '}' || m_tok == ';';
  }
  void OptionalSemicolon() {
    if (m_tok == ';') {
      Lex();
      return;
    }
    if (!IsEndOfStatement()) Error("end of statement expected (; or lf)");
  }
  // After the branches of `if`: a closing brace also ends the statement.
  void BranchSemicolon() {
    if (m_tok == ';') {
      Lex();
      return;
    }
    if (!IsEndOfStatement() && m_lex.m_prevtoken != '}') Error("end of statement expected (; or lf)");
  }

  // ---- function state ----
  void Open(FuncState& fs, FuncState* parent, const SQObjectPtr& name) {
    fs.parent = parent;
    fs.proto = new SQFunctionProto();
    fs.protoobj = SQObjectPtr(OT_FUNCPROTO, fs.proto);
    fs.proto->_name = name;
    fs.proto->_sourcename = m_source;
    // Must be set before DeclareLocal, which works on the current function.
    m_fs = &fs;
    // `this` is declared first and so occupies register 0. Code further down uses the number 0 for
    // it directly.
    DeclareLocal(m_ss->Str("this"));
  }
  void Close(FuncState& fs, SQObjectPtr& out) {
    // Closing return without a value (d is 0), for a body that runs off its end.
    Emit(OP_RETURN, 0, 0, 0, 0);
    // Parameters and other locals still open last until the end of the code, so their debug ranges
    // close here.
    for (const LocalVar& l : fs.locals)
      if (l.info != kNoDebugRecord) fs.proto->_localvars[l.info].end_op = int32_t(fs.proto->_code.size());
    out = fs.protoobj;
    // Returns to the enclosing function; after the main function this becomes null.
    m_fs = fs.parent;
  }
  // The position the next instruction will get.
  int Pc() const { return int(m_fs->proto->_code.size()); }
  // Returns the position of the new instruction, so that jumps can be patched later. a, b and c
  // are cut to 8 bits; only d holds a larger number.
  int Emit(uint8_t op, int a = 0, int b = 0, int c = 0, int32_t d = 0) {
    m_fs->proto->_code.push_back({op, uint8_t(a), uint8_t(b), uint8_t(c), d});
    return Pc() - 1;
  }
  SQInstruction& At(int pc) { return m_fs->proto->_code[size_t(pc)]; }
  void PatchHere(int pc) {
    // Offsets count from the instruction after the jump: a jump at 10 patched when Pc() is 15 gets
    // d = 4.
    At(pc).d = Pc() - pc - 1;
    m_fs->lasttarget = Pc();
  }
  void JumpTo(int target) {
    int pc = Emit(OP_JMP);
    // Backward jumps come out negative: from 20 to 12 gives d = -9.
    At(pc).d = target - pc - 1;
  }
  void MarkTarget() { m_fs->lasttarget = Pc(); }
  // True when the last instruction produced the value in reg and no known jump lands right behind
  // it. If one did, the other path would still deliver its value in the old register.
  bool CanRetarget(int reg) {
    if (Pc() == 0 || m_fs->lasttarget == Pc()) return false;
    SQInstruction& last = At(Pc() - 1);
    return WritesOnlyA(last.op) && last.a == reg;
  }

  int Alloc() {
    int r = m_fs->top++;
    // The highest register handed out is 250, which fits the 8-bit operands.
    if (r > 250) Error("too many local variables");
    // _stacksize keeps the high-water mark, so the frame is large enough for the deepest use.
    if (m_fs->top > m_fs->proto->_stacksize) m_fs->proto->_stacksize = m_fs->top;
    return r;
  }
  bool IsTemp(int r) const { return r >= int(m_fs->locals.size()); }
  // Frees only the topmost temporary, so registers must be released in reverse order of
  // allocation. Locals and registers lower down are silently kept; the end of the statement
  // reclaims them.
  void FreeReg(int r) {
    if (IsTemp(r) && r == m_fs->top - 1) m_fs->top--;
  }
  void FreeExp(const Exp& e) {
    switch (e.k) {
      case Exp::VALUE: FreeReg(e.reg); break;
      case Exp::FIELD:
        // The key was allocated after the object, so it has to go first. Locals and free variables
        // own no temporary.
        if (e.key >= 0) FreeReg(e.key);
        FreeReg(e.reg);
        break;
      case Exp::VARGV: FreeReg(e.key); break;
      default: break;
    }
  }
  // Gives a name to the register after the last local and emits nothing. The caller has to put the
  // value there, usually by computing it into the first temporary and setting top back to it.
  void DeclareLocal(const SQObjectPtr& name) {
    int reg = int(m_fs->locals.size());
    m_fs->locals.push_back({name, reg, m_fs->proto->_localvars.size()});
    m_fs->proto->_localvars.push_back({name, reg, Pc(), Pc()});
    if (m_fs->top < reg + 1) m_fs->top = reg + 1;
    if (m_fs->top > m_fs->proto->_stacksize) m_fs->proto->_stacksize = m_fs->top;
  }
  size_t BeginScope() const { return m_fs->locals.size(); }
  void EndScope(size_t n) {
    while (m_fs->locals.size() > n) {
      // The debug range ends where the scope does; hidden locals have no record to close.
      if (m_fs->locals.back().info != kNoDebugRecord) m_fs->proto->_localvars[m_fs->locals.back().info].end_op = Pc();
      m_fs->locals.pop_back();
    }
    // Releases the registers of the dropped locals along with leftover temporaries.
    m_fs->top = int(m_fs->locals.size());
  }

  int StringLiteral(const SQObjectPtr& s) {
    auto it = m_fs->strlits.find(s._unVal.pString);
    // Reuses the index when the string occurred before in this function; each function has its own
    // literal list.
    if (it != m_fs->strlits.end()) return it->second;
    int idx = int(m_fs->proto->_literals.size());
    m_fs->proto->_literals.push_back(s);
    m_fs->strlits[s._unVal.pString] = idx;
    return idx;
  }
  int StringLiteral(const char* s) { return StringLiteral(m_ss->Str(s)); }

  static int FindLocal(FuncState* fs, const SQObjectPtr& name) {
    // Searches from the newest, so an inner declaration hides an outer one of the same name.
    for (int i = int(fs->locals.size()) - 1; i >= 0; --i)
      if (fs->locals[size_t(i)].name._unVal.pString == name._unVal.pString) return fs->locals[size_t(i)].reg;
    return -1;
  }
  // Finds or creates a captured variable and returns its index, or -1. The flag tells where the
  // enclosing function has it: false for a register, true for one of its own captures. If h inside
  // g inside f uses f's local x, g gets {x, register, false} and h gets {x, index in g, true}.
  static int FindOuter(FuncState* fs, const SQObjectPtr& name) {
    std::vector<SQOuterVarInfo>& outers = fs->proto->_outers;
    for (size_t i = 0; i < outers.size(); ++i)
      if (outers[i].name._unVal.pString == name._unVal.pString) return int(i);
    if (!fs->parent) return -1;
    int reg = FindLocal(fs->parent, name);
    if (reg >= 0) {
      outers.push_back({name, reg, false});
      return int(outers.size()) - 1;
    }
    int o = FindOuter(fs->parent, name);
    if (o < 0) return -1;
    outers.push_back({name, o, true});
    return int(outers.size()) - 1;
  }

  // ---- discharging expressions ----
  int ToAnyReg(Exp& e) {
    switch (e.k) {
      case Exp::VALUE:
      case Exp::LOCAL:
        return e.reg;
      case Exp::FREE: {
        int r = Alloc();
        Emit(OP_GETFREE, r, 0, 0, e.reg);
        // The expression is rewritten to its new place, so that a later FreeExp releases this
        // register and not the old operands.
        e = Exp{Exp::VALUE, r};
        return r;
      }
      case Exp::FIELD: {
        // Operands are released before the result is allocated, so the result takes the lowest of
        // them: with the object in temporary 5 and the key in 6 it lands in 5. Nothing is emitted
        // in between, so the operands are still intact when read.
        if (e.key >= 0) FreeReg(e.key);
        FreeReg(e.reg);
        int r = Alloc();
        if (e.key >= 0)
          Emit(OP_GET, r, e.reg, e.key, e.root ? 1 : 0);
        else
          Emit(OP_GETK, r, e.reg, e.root ? 1 : 0, e.lit);
        e = Exp{Exp::VALUE, r};
        return r;
      }
      case Exp::VARGV: {
        FreeReg(e.key);
        int r = Alloc();
        Emit(OP_VARGV, r, e.key);
        e = Exp{Exp::VALUE, r};
        return r;
      }
    }
    return 0;
  }
  // Returns a register that may be overwritten or turned into a new local. A local is copied,
  // since sharing its register would tie the two variables together.
  int ToTemp(Exp& e) {
    if (e.k == Exp::LOCAL) {
      int r = Alloc();
      Emit(OP_MOVE, r, e.reg);
      e = Exp{Exp::VALUE, r};
      return r;
    }
    return ToAnyReg(e);
  }
  void ToReg(Exp& e, int target) {
    int r = ToAnyReg(e);
    if (r != target) {
      // Lets the last instruction write straight to the target, which saves a move.
      if (e.k == Exp::VALUE && CanRetarget(r))
        At(Pc() - 1).a = uint8_t(target);
      else
        Emit(OP_MOVE, target, r);
    }
    FreeExp(e);
  }
  // Ends an expression whose value is not needed. A field is still read, so a statement like
  // `a.b;` keeps the effects and errors of the access.
  void Discard(Exp& e) {
    ToAnyReg(e);
    if (e.k == Exp::VALUE && Pc() > 0 && m_fs->lasttarget != Pc()) {
      SQInstruction& last = At(Pc() - 1);
      // d = 0 tells the call that its result is not wanted.
      if (last.op == OP_CALL && last.a == e.reg) last.d = 0;
      // A discarded `x++` of a local needs no copy of the old value.
      if (last.op == OP_ADDI && last.a == last.b && Pc() > 1 && m_fs->lasttarget != Pc() - 1) {
        SQInstruction& prev = At(Pc() - 2);
        if (prev.op == OP_MOVE && prev.a == e.reg && prev.b == last.a && IsTemp(e.reg)) {
          // MOVE t,x followed by ADDI x,x,1 shrinks to the ADDI alone. The tests above make sure
          // that no jump lands between or behind the two.
          prev = last;
          m_fs->proto->_code.pop_back();
        }
      }
    }
    FreeExp(e);
  }

  // ---- statements ----
  void LineInfo() {
    int line = m_lex.m_tokenline;
    // One record is added per change of line; it holds for the code up to the next record.
    if (line != m_fs->lastline) {
      m_fs->proto->_lineinfos.push_back({line, Pc()});
      m_fs->lastline = line;
    }
  }

  void Statements() {
    // Stops in front of '}', `case` or `default` and leaves that token to the caller, so blocks
    // and switch bodies share this loop.
    while (m_tok != '}' && m_tok != TK_DEFAULT && m_tok != TK_CASE) {
      if (m_tok == TK_EOB) Error("expected '}'");
      Statement();
      if (m_lex.m_prevtoken != '}' && m_lex.m_prevtoken != ';') OptionalSemicolon();
    }
  }

  void Statement() {
    DepthGuard guard(this);
    // Temporaries do not live across statements. This reset, repeated at the end, is why some
    // statement parsers do not release theirs one by one.
    m_fs->top = int(m_fs->locals.size());
    LineInfo();
    switch (m_tok) {
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForeachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalDeclStatement(); break;
      case TK_RETURN:
      case TK_YIELD: {
        bool isyield = m_tok == TK_YIELD;
        // One `yield` in its body turns the whole function into a generator.
        if (isyield) m_fs->proto->_generator = true;
        Lex();
        if (!IsEndOfStatement()) {
          Exp e = CommaExpr();
          int r = ToAnyReg(e);
          // `return f(...)` in a function, outside a try: the call reuses this
          // frame, so a tail-recursive loop runs in constant stack.
          if (!isyield && e.k == Exp::VALUE && m_fs->parent && m_fs->traps == 0 && Pc() > 0 && At(Pc() - 1).op == OP_CALL &&
              At(Pc() - 1).a == r)
            At(Pc() - 1).op = OP_TAILCALL;
          Emit(isyield ? OP_YIELD : OP_RETURN, r, 0, 0, 1);
          FreeExp(e);
        } else {
          // Without a value d is 0; the register serves as a formal operand.
          Emit(isyield ? OP_YIELD : OP_RETURN, Alloc(), 0, 0, 0);
        }
        break;
      }
      case TK_BREAK: {
        LoopInfo* loop = m_fs->loops.empty() ? nullptr : &m_fs->loops.back();
        if (!loop) Error("'break' has to be in a loop block");
        // Leaving try blocks opened inside the loop must close them, or their handlers would stay
        // active. One try around this `break` gives d = 1.
        if (m_fs->traps > loop->traps) Emit(OP_POPTRAP, 0, 0, 0, m_fs->traps - loop->traps);
        loop->breaks.push_back(Emit(OP_JMP));
        Lex();
        break;
      }
      case TK_CONTINUE: {
        LoopInfo* loop = nullptr;
        // Passes over switches, so `continue` inside a switch goes on with the loop around it.
        for (auto it = m_fs->loops.rbegin(); it != m_fs->loops.rend(); ++it)
          if (!it->isswitch) {
            loop = &*it;
            break;
          }
        if (!loop) Error("'continue' has to be in a loop block");
        if (m_fs->traps > loop->traps) Emit(OP_POPTRAP, 0, 0, 0, m_fs->traps - loop->traps);
        loop->continues.push_back(Emit(OP_JMP));
        Lex();
        break;
      }
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case '{': {
        Lex();
        size_t scope = BeginScope();
        Statements();
        Expect('}');
        EndScope(scope);
        break;
      }
      case TK_TRY: TryCatchStatement(); break;
      case TK_THROW: {
        Lex();
        Exp e = CommaExpr();
        Emit(OP_THROW, ToAnyReg(e));
        FreeExp(e);
        break;
      }
      default: {
        Exp e = CommaExpr();
        Discard(e);
        break;
      }
    }
    m_fs->top = int(m_fs->locals.size());
  }

  int CondJump(int op) {
    Exp c = CommaExpr();
    int r = ToAnyReg(c);
    // The register is released before the jump is emitted, but nothing writes to it in between, so
    // the jump still reads the condition.
    FreeExp(c);
    return op == OP_JZ ? JumpIfFalse(c, r) : Emit(uint8_t(op), r);
  }
  // The jump taken when the value `c` (in register r) is false; a comparison
  // just computed into r becomes a compare-and-jump.
  int JumpIfFalse(const Exp& c, int r) {
    if (c.k == Exp::VALUE && CanRetarget(r)) {
      SQInstruction& last = At(Pc() - 1);
      if (last.op == OP_EQ || last.op == OP_NE || last.op == OP_LT || last.op == OP_LE || last.op == OP_GT ||
          last.op == OP_GE) {
        // LT 5,1,2 becomes JCMP with a = LT, b = 1 and c = 2, and no boolean is stored. The old
        // opcode must be saved in a before op is replaced.
        last.a = last.op;  // compare and jump in one instruction
        last.op = OP_JCMP;
        return Pc() - 1;
      }
    }
    return Emit(OP_JZ, r);
  }

  void IfStatement() {
    Lex();
    Expect('(');
    int jz = CondJump(OP_JZ);
    Expect(')');
    size_t scope = BeginScope();
    Statement();
    if (m_tok != '}' && m_tok != TK_ELSE) BranchSemicolon();
    EndScope(scope);
    if (m_tok == TK_ELSE) {
      // Emitted before the false jump is patched, so that the false path lands behind it, at the
      // start of the else branch.
      int jmp = Emit(OP_JMP);
      PatchHere(jz);
      Lex();
      scope = BeginScope();
      Statement();
      BranchSemicolon();
      EndScope(scope);
      PatchHere(jmp);
    } else {
      PatchHere(jz);
    }
  }

  void BeginLoop() { m_fs->loops.push_back({{}, {}, m_fs->traps, false}); }
  // Called once the loop's code is complete: breaks go to the current position, continues to the
  // given target, which lies further back.
  void EndLoop(int continuetarget) {
    LoopInfo loop = std::move(m_fs->loops.back());
    m_fs->loops.pop_back();
    for (int pc : loop.breaks) PatchHere(pc);
    for (int pc : loop.continues) At(pc).d = continuetarget - pc - 1;
    MarkTarget();
  }

  // A loop condition compiled ahead and kept aside: its code ends with the jump
  // taken when it is false (OP_JZ or OP_JCMP).
  struct LoopCond {
    std::vector<SQInstruction> code;
    int line = -1;
  };
  // Compiles the condition in place, copies its instructions out and cuts them off again. The
  // block can be placed elsewhere because its inner jumps are relative. Literals and child
  // functions it added to the prototype stay, as the saved instructions refer to them by index.
  LoopCond CompileCond() {
    LoopCond c;
    c.line = m_fs->lastline >= 0 ? m_fs->lastline : m_lex.m_tokenline;  // the statement's line, as before the move
    int start = Pc();
    size_t lines = m_fs->proto->_lineinfos.size();
    CondJump(OP_JZ);
    c.code.assign(m_fs->proto->_code.begin() + start, m_fs->proto->_code.end());
    m_fs->proto->_code.resize(size_t(start));
    m_fs->proto->_lineinfos.resize(lines);
    // Forces a fresh line record, since the one for this line may just have been cut off.
    m_fs->lastline = -1;
    return c;
  }
  // Emits the condition; returns the pc of its final jump.
  int EmitCond(const LoopCond& c) {
    if (c.line != m_fs->lastline) {
      m_fs->proto->_lineinfos.push_back({c.line, Pc()});
      m_fs->lastline = c.line;
    }
    for (const SQInstruction& i : c.code) m_fs->proto->_code.push_back(i);
    return Pc() - 1;
  }
  // Gives the opposite comparison, needed because the jump at the top leaves on false while the
  // one at the bottom goes back on true. `i < n` leaves by JCMP LT and returns by JCMP GE.
  static int NegatedCmp(int op) {
    switch (op) {
      case OP_LT: return OP_GE;
      case OP_GE: return OP_LT;
      case OP_LE: return OP_GT;
      case OP_GT: return OP_LE;
      case OP_EQ: return OP_NE;
      default: return OP_EQ;
    }
  }
  // Emits the bottom of a loop whose body starts at `body`: the condition again,
  // jumping back while it holds, so an iteration runs no unconditional jump.
  // `stepstart` is the pc of a one-instruction step (-1: none): a step of
  // i += 1 or i -= 1 and a comparison of i with a local fuse into OP_FORLOOP.
  void EmitLoopBack(const LoopCond& c, int body, int stepstart) {
    int j = EmitCond(c);
    SQInstruction& jump = At(j);
    if (jump.op == OP_JCMP)
      jump.a = uint8_t(NegatedCmp(jump.a));
    else
      jump.op = OP_JNZ;
    // With the body at 10 and the jump at 20, d is -11.
    jump.d = body - j - 1;
    // Fusing needs the one-instruction step directly before a condition that is a single compare.
    // The limit must be a local other than the counter, because a temporary would not survive the
    // body.
    if (stepstart >= 0 && c.code.size() == 1 && jump.op == OP_JCMP && stepstart == j - 1) {
      const SQInstruction step = At(stepstart);
      if (step.op == OP_ADDI && step.a == step.b && (step.d == 1 || step.d == -1) && jump.b == step.a &&
          jump.c != step.a && !IsTemp(jump.c)) {
        // The jump was negated above; the loop continues while the original holds.
        uint8_t cmp = uint8_t(NegatedCmp(jump.a) | (step.d < 0 ? 0x80 : 0));
        // a is the counter, b the limit, c the comparison with 0x80 added for a step of -1, and d
        // leads back to the body. For `i < n; i++` with i in 1, n in 2, the body at 10 and the
        // step at 15, this is {OP_FORLOOP, 1, 2, OP_LT, -6}. It replaces the step, and the compare
        // after it is removed.
        At(stepstart) = {OP_FORLOOP, step.a, jump.c, cmp, body - stepstart - 1};
        m_fs->proto->_code.pop_back();
      }
    }
    m_fs->lastline = -1;
  }
  // A hidden local (no debug record) holding a value the loop reloads no more.
  void DeclareHidden(int reg) {
    // Counting as a local keeps temporaries and body variables off the register, and it makes
    // IsTemp false, which the fused loop instruction requires.
    m_fs->locals.push_back({SQObjectPtr(), reg, kNoDebugRecord});
    if (m_fs->top < reg + 1) m_fs->top = reg + 1;
    if (m_fs->top > m_fs->proto->_stacksize) m_fs->proto->_stacksize = m_fs->top;
  }
  // A condition comparing with a constant loads it once, before the loop, into
  // a hidden local.
  void HoistConstantLimit(LoopCond& c) {
    // Fits the shape "load constant, compare": `i < 10` gives LOADINT 3,10 and JCMP LT,1,3. An
    // absent condition is empty and returns here too.
    if (c.code.size() != 2) return;
    const SQInstruction& load = c.code[0];
    const SQInstruction& cmp = c.code[1];
    // The constant must be the right operand and sit in the first register after the locals, since
    // a hidden local has to keep register and index equal.
    if ((load.op != OP_LOADINT && load.op != OP_LOADK && load.op != OP_LOADFLOAT) || cmp.op != OP_JCMP ||
        cmp.c != load.a || cmp.b == load.a || load.a != int(m_fs->locals.size()))
      return;
    DeclareHidden(load.a);
    m_fs->proto->_code.push_back(load);
    // What remains is a single compare, the form that EmitLoopBack can fuse with the step.
    c.code.erase(c.code.begin());
  }

  // Code layout: condition with exit jump, body, condition again with a jump back to the body.
  void WhileStatement() {
    Lex();
    Expect('(');
    LoopCond cond = CompileCond();
    Expect(')');
    size_t scope = BeginScope();
    // The scope was opened before this, so the hidden limit is released together with the loop.
    HoistConstantLimit(cond);
    int exit = EmitCond(cond);
    BeginLoop();
    int body = Pc();
    // The body is entered by the jump from the bottom as well, so nothing may be folded across
    // this point.
    MarkTarget();
    size_t bodyscope = BeginScope();
    Statement();
    EndScope(bodyscope);
    // `continue` goes to the second copy of the condition.
    int cont = Pc();
    MarkTarget();
    EmitLoopBack(cond, body, -1);
    PatchHere(exit);
    EndLoop(cont);
    EndScope(scope);
  }

  // The condition stands only at the bottom, after the body's scope has ended, so it cannot see
  // locals declared in the body. `continue` still evaluates it.
  void DoWhileStatement() {
    Lex();
    int start = Pc();
    MarkTarget();
    BeginLoop();
    size_t scope = BeginScope();
    Statement();
    EndScope(scope);
    Expect(TK_WHILE);
    int cont = Pc();
    MarkTarget();
    Expect('(');
    int jnz = CondJump(OP_JNZ);
    At(jnz).d = start - jnz - 1;
    Expect(')');
    EndLoop(cont);
  }

  // The source order is init, condition, step, body; the code order is init, condition, body,
  // step, condition. Condition and step are therefore cut out after parsing and emitted again
  // where they belong.
  void ForStatement() {
    Lex();
    size_t scope = BeginScope();
    Expect('(');
    if (m_tok == TK_LOCAL) {
      LocalDeclStatement();
    } else if (m_tok != ';') {
      Exp e = CommaExpr();
      Discard(e);
    }
    Expect(';');
    m_fs->top = int(m_fs->locals.size());
    LoopCond cond;
    if (m_tok != ';') cond = CompileCond();
    Expect(';');
    // Done before the step is compiled, so that the step's temporaries are allocated above the
    // hidden limit and cannot overwrite it.
    HoistConstantLimit(cond);
    m_fs->top = int(m_fs->locals.size());
    // The step is compiled now and moved after the body.
    int stepstart = Pc();
    size_t linecount = m_fs->proto->_lineinfos.size();
    if (m_tok != ')') {
      Exp e = CommaExpr();
      Discard(e);
    }
    Expect(')');
    m_fs->top = int(m_fs->locals.size());
    std::vector<SQInstruction> step(m_fs->proto->_code.begin() + stepstart, m_fs->proto->_code.end());
    m_fs->proto->_code.resize(size_t(stepstart));
    m_fs->proto->_lineinfos.resize(linecount);
    // The step's line records were cut along with its code, so the next statement has to write its
    // own.
    m_fs->lastline = -1;
    int exit = cond.code.empty() ? -1 : EmitCond(cond);
    BeginLoop();
    int body = Pc();
    MarkTarget();
    size_t bodyscope = BeginScope();
    Statement();
    EndScope(bodyscope);
    // `continue` lands on the step. The body's locals are out of scope by now, so the step and the
    // condition may reuse their registers for temporaries.
    int cont = Pc();
    MarkTarget();
    for (const SQInstruction& i : step) m_fs->proto->_code.push_back(i);
    // Without a condition there is no exit jump, and the loop is left through `break` or `return`.
    if (cond.code.empty())
      JumpTo(body);
    else
      EmitLoopBack(cond, body, step.size() == 1 ? cont : -1);
    if (exit >= 0) PatchHere(exit);
    EndLoop(cont);
    EndScope(scope);
  }

  // Uses four neighbouring locals: container, key, value and iterator. A single name in the source
  // is the value, and the key then gets a placeholder name.
  void ForeachStatement() {
    Lex();
    Expect('(');
    SQObjectPtr keyname, valname = Expect(TK_IDENTIFIER);
    if (m_tok == ',') {
      Lex();
      keyname = valname;
      valname = Expect(TK_IDENTIFIER);
    }
    Expect(TK_IN);
    Exp c = Expression();
    Expect(')');
    size_t scope = BeginScope();
    // The container is copied if it is a local, so assigning to that variable in the body does not
    // change what is iterated.
    int creg = ToTemp(c);
    m_fs->top = creg;
    DeclareLocal(m_ss->Str("@CONTAINER@"));
    int kreg = int(m_fs->locals.size());
    DeclareLocal(keyname._type == OT_NULL ? m_ss->Str("@INDEX@") : keyname);
    DeclareLocal(valname);
    int ireg = int(m_fs->locals.size());
    DeclareLocal(m_ss->Str("@ITERATOR@"));
    // Clears key, value and iterator in one go, so that the first OP_FOREACH starts from a null
    // iterator.
    Emit(OP_LOADNULLS, kreg, 0, 0, 3);
    int start = Pc();
    MarkTarget();
    int fe = Emit(OP_FOREACH, creg, kreg, ireg);
    BeginLoop();
    size_t bodyscope = BeginScope();
    Statement();
    EndScope(bodyscope);
    JumpTo(start);
    // OP_FOREACH doubles as the exit jump, taken when no element is left.
    PatchHere(fe);
    EndLoop(start);
    EndScope(scope);
  }

  // Tests and bodies alternate in the code. A failed test jumps to the next test, while a finished
  // body jumps over that test into the next body, which gives C-like fall-through.
  void SwitchStatement() {
    Lex();
    Expect('(');
    Exp e = CommaExpr();
    Expect(')');
    Expect('{');
    size_t scope = BeginScope();
    // The value is kept in a hidden-style local, so it is evaluated once and a body that changes
    // the variable does not affect later tests.
    int sreg = ToTemp(e);
    m_fs->top = sreg;
    DeclareLocal(m_ss->Str("@SWITCH@"));
    // Entered as a loop, so that `break` leaves the switch.
    m_fs->loops.push_back({{}, {}, m_fs->traps, true});
    int skip = -1;  // failed test jumping to the next test
    int fall = -1;  // end of a body falling into the next body
    while (m_tok == TK_CASE) {
      Lex();
      if (skip >= 0) PatchHere(skip);
      Exp ce = Expression();
      int cr = ToAnyReg(ce);
      FreeExp(ce);
      int t = Alloc();
      Emit(OP_EQ, t, sreg, cr);
      skip = Emit(OP_JZ, t);
      FreeReg(t);
      Expect(':');
      if (fall >= 0) PatchHere(fall);
      size_t casescope = BeginScope();
      Statements();
      EndScope(casescope);
      fall = Emit(OP_JMP);
    }
    if (skip >= 0) PatchHere(skip);
    // `default` is accepted after the cases only; the last failed test and the fall-through of the
    // last body both lead here.
    if (m_tok == TK_DEFAULT) {
      Lex();
      Expect(':');
      if (fall >= 0) PatchHere(fall);
      fall = -1;
      size_t casescope = BeginScope();
      Statements();
      EndScope(casescope);
    }
    if (fall >= 0) PatchHere(fall);
    Expect('}');
    LoopInfo loop = std::move(m_fs->loops.back());
    m_fs->loops.pop_back();
    for (int pc : loop.breaks) PatchHere(pc);
    if (!loop.continues.empty()) {
      // continue inside a switch belongs to the enclosing loop
      Error("'continue' has to be in a loop block");
    }
    EndScope(scope);
  }

  void LocalDeclStatement() {
    Lex();
    if (m_tok == TK_FUNCTION) {
      Lex();
      SQObjectPtr name = Expect(TK_IDENTIFIER);
      // The name is declared after the function is compiled, so the body does not see this new
      // local; its own name is looked up like any other.
      int idx = CreateFunction(name);
      int r = Alloc();
      Emit(OP_CLOSURE, r, 0, 0, idx);
      m_fs->top = r;
      DeclareLocal(name);
      return;
    }
    while (true) {
      SQObjectPtr name = Expect(TK_IDENTIFIER);
      if (m_tok == '=') {
        Lex();
        Exp e = Expression();
        // The initial value is computed into the register that becomes the variable. As the name
        // is declared afterwards, `local x = x` reads the outer x.
        int r = ToTemp(e);
        m_fs->top = r;
      } else {
        Emit(OP_LOADNULLS, Alloc(), 0, 0, 1);
        m_fs->top--;
      }
      DeclareLocal(name);
      if (m_tok != ',') break;
      Lex();
    }
  }

  // For `function a::b::c()` all names but the last are fetched as a path, the first from `this`
  // or the root table, and c becomes a new slot in the object reached. A single name creates the
  // slot in `this`.
  void FunctionStatement() {
    Lex();
    SQObjectPtr id = Expect(TK_IDENTIFIER);
    int obj = 0;
    bool root = true;
    int objtemp = -1;
    while (m_tok == TK_DOUBLE_COLON || m_tok == '.') {
      Lex();
      // The whole path uses one temporary, each step replacing the object by its member.
      int r = objtemp >= 0 ? objtemp : Alloc();
      Emit(OP_GETK, r, obj, root ? 1 : 0, StringLiteral(id));
      obj = r;
      objtemp = r;
      root = false;
      id = Expect(TK_IDENTIFIER);
    }
    int key = Alloc();
    Emit(OP_LOADK, key, 0, 0, StringLiteral(id));
    int idx = CreateFunction(id);
    int f = Alloc();
    Emit(OP_CLOSURE, f, 0, 0, idx);
    // The result operand repeats the closure's register, as the value is not needed afterwards.
    Emit(OP_NEWSLOT, f, obj, key, f);
  }

  // Resolves the path as FunctionStatement does. The slot is created after the class body has run,
  // so members cannot rely on the new name while it is evaluated.
  void ClassStatement() {
    Lex();
    SQObjectPtr id = Expect(TK_IDENTIFIER);
    int obj = 0;
    bool root = true;
    int objtemp = -1;
    while (m_tok == TK_DOUBLE_COLON || m_tok == '.') {
      Lex();
      int r = objtemp >= 0 ? objtemp : Alloc();
      Emit(OP_GETK, r, obj, root ? 1 : 0, StringLiteral(id));
      obj = r;
      objtemp = r;
      root = false;
      id = Expect(TK_IDENTIFIER);
    }
    int key = Alloc();
    Emit(OP_LOADK, key, 0, 0, StringLiteral(id));
    int c = ClassExp();
    Emit(OP_NEWSLOT, c, obj, key, c);
  }

  // Parses `[extends base] [</ attributes />] { members }`; returns the register
  // holding the new class.
  int ClassExp() {
    int base = -1;
    if (m_tok == TK_EXTENDS) {
      Lex();
      Exp b = Expression();
      base = ToTemp(b);
    }
    int attrs = -1;
    if (m_tok == TK_ATTR_OPEN) {
      Lex();
      attrs = Alloc();
      Emit(OP_NEWTABLE, attrs);
      ParseTable(attrs, TK_ATTR_CLOSE);
    }
    Expect('{');
    // Released in reverse order and before the class register is taken, so the class lands in the
    // lowest of them. Only then is OP_NEWCLASS emitted, and it reads base and attributes while
    // they are still intact.
    if (attrs >= 0) FreeReg(attrs);
    if (base >= 0) FreeReg(base);
    int c = Alloc();
    Emit(OP_NEWCLASS, c, base >= 0 ? base : 0, base >= 0 ? 1 : 0, attrs);
    while (m_tok != '}') {
      int mark = m_fs->top;
      int mattrs = -1;
      if (m_tok == TK_ATTR_OPEN) {
        Lex();
        mattrs = Alloc();
        Emit(OP_NEWTABLE, mattrs);
        ParseTable(mattrs, TK_ATTR_CLOSE);
      }
      bool isstatic = false;
      if (m_tok == TK_STATIC) {
        isstatic = true;
        Lex();
      }
      int k = Alloc();
      int v;
      if (m_tok == TK_FUNCTION || m_tok == TK_CONSTRUCTOR) {
        SQObjectPtr name;
        if (m_tok == TK_FUNCTION) {
          Lex();
          name = Expect(TK_IDENTIFIER);
        } else {
          Lex();
          name = m_ss->Str("constructor");
        }
        Emit(OP_LOADK, k, 0, 0, StringLiteral(name));
        int idx = CreateFunction(name);
        v = Alloc();
        Emit(OP_CLOSURE, v, 0, 0, idx);
      } else {
        SQObjectPtr name = Expect(TK_IDENTIFIER);
        Emit(OP_LOADK, k, 0, 0, StringLiteral(name));
        Expect('=');
        Exp e = Expression();
        v = ToTemp(e);
      }
      // Bit 0 marks a static member, bit 1 says attributes are given, and their register starts at
      // bit 8. A static member with attributes in register 6 gives 1 | 2 | 6 << 8 = 1539.
      int32_t flags = (isstatic ? 1 : 0) | (mattrs >= 0 ? 2 | (mattrs << 8) : 0);
      Emit(OP_CLASSSLOT, c, k, v, flags);
      // Drops the member's key, value and attributes; the class register lies below the mark and
      // stays.
      m_fs->top = mark;
      if (m_tok == ';' || m_tok == ',') Lex();
    }
    Lex();
    return c;
  }

  void TryCatchStatement() {
    Lex();
    int trap = Emit(OP_PUSHTRAP);
    // While this is raised, `break` and `continue` know they must close the handler, and `return
    // f()` is not made a tail call.
    m_fs->traps++;
    size_t scope = BeginScope();
    Statement();
    EndScope(scope);
    m_fs->traps--;
    // Normal end of the block: the handler is removed and the jump passes over the catch part.
    Emit(OP_POPTRAP, 0, 0, 0, 1);
    int jmp = Emit(OP_JMP);
    Expect(TK_CATCH);
    Expect('(');
    SQObjectPtr name = Expect(TK_IDENTIFIER);
    Expect(')');
    scope = BeginScope();
    // The error is to be stored in the first register after the locals, which DeclareLocal then
    // names as the catch variable. It must be set before that call changes the count.
    At(trap).a = uint8_t(m_fs->locals.size());
    PatchHere(trap);
    DeclareLocal(name);
    Statement();
    EndScope(scope);
    PatchHere(jmp);
  }

  // Compiles a function's parameters and body; returns its index among the
  // current function's children.
  int CreateFunction(const SQObjectPtr& name) {
    FuncState child;
    FuncState* parent = m_fs;
    Open(child, parent, name);
    Expect('(');
    while (m_tok != ')') {
      if (m_tok == TK_VARPARAMS) {
        // `...` has to be the last parameter; the extra arguments get no names of their own.
        child.proto->_varparams = true;
        Lex();
        if (m_tok != ')') Error("expected ')'");
        break;
      }
      SQObjectPtr pname = Expect(TK_IDENTIFIER);
      DeclareLocal(pname);
      // `this` is not counted, since Open declared it.
      child.proto->_nparams++;
      if (m_tok == ',')
        Lex();
      else if (m_tok != ')')
        Error("expected ')' or ','");
    }
    Lex();
    if (m_tok == ':') {  // explicit free variables
      Lex();
      Expect('(');
      while (m_tok != ')') {
        SQObjectPtr fv = Expect(TK_IDENTIFIER);
        // The search also records the capture, so the variables listed come first among the
        // function's free variables, in the order written.
        if (FindOuter(&child, fv) < 0) Error("unknown free variable");
        if (m_tok == ',')
          Lex();
        else if (m_tok != ')')
          Error("expected ')' or ','");
      }
      Lex();
    }
    m_fs->top = int(m_fs->locals.size());
    // The body is one statement, so braces are optional.
    Statement();
    SQObjectPtr proto;
    Close(child, proto);
    m_fs = parent;
    parent->proto->_functions.push_back(proto);
    // OP_CLOSURE takes this index to find the prototype at run time.
    return int(parent->proto->_functions.size()) - 1;
  }

  // ---- expressions ----
  Exp CommaExpr() {
    Exp e = Expression();
    while (m_tok == ',') {
      Lex();
      // Earlier operands are evaluated for their effects; the last one is the result and may still
      // be unloaded.
      Discard(e);
      e = Expression();
    }
    return e;
  }

  int ArithOp(int tok) {
    switch (tok) {
      case TK_PLUSEQ: return OP_ADD;
      case TK_MINUSEQ: return OP_SUB;
      case TK_MULEQ: return OP_MUL;
      case TK_DIVEQ: return OP_DIV;
      default: return OP_MOD;
    }
  }

  Exp Expression() {
    DepthGuard guard(this);
    Exp e = LogicalOr();
    switch (m_tok) {
      case '=':
      case TK_NEWSLOT:
      case TK_PLUSEQ:
      case TK_MINUSEQ:
      case TK_MULEQ:
      case TK_DIVEQ:
      case TK_MODEQ: {
        int op = m_tok;
        if (e.k == Exp::FIELD) {
          // The store instructions take their key from a register, so a literal key is loaded
          // first, before the right-hand side is evaluated.
          if (e.key < 0) {
            int k = Alloc();
            Emit(OP_LOADK, k, 0, 0, e.lit);
            e.key = k;
          }
        } else if (e.k == Exp::LOCAL) {
          if (op == TK_NEWSLOT) Error("can't 'create' a local slot");
        } else if (e.k == Exp::FREE) {
          if (op == TK_NEWSLOT) Error("can't 'create' a local slot");
        } else {
          Error("can't assign expression");
        }
        Lex();
        // Recursing here makes assignment group to the right: a = b = 1 assigns b first.
        Exp rhs = Expression();
        return Assign(e, op, rhs);
      }
      case '?': {
        Lex();
        int c = ToAnyReg(e);
        FreeExp(e);
        int jz = JumpIfFalse(e, c);
        // Both branches must leave their value in the same register. The condition's register was
        // released above, so t can reuse it; the jump has read it by then.
        int t = Alloc();
        Exp a = Expression();
        ToReg(a, t);
        int jmp = Emit(OP_JMP);
        PatchHere(jz);
        Expect(':');
        Exp b = Expression();
        ToReg(b, t);
        PatchHere(jmp);
        return Exp{Exp::VALUE, t};
      }
      default:
        return e;
    }
  }

  Exp Assign(Exp& e, int op, Exp& rhs) {
    switch (e.k) {
      case Exp::LOCAL: {
        int r = ToAnyReg(rhs);
        if (op == '=') {
          // `x = a + b` lets the addition write straight into x instead of a temporary followed by
          // a move.
          if (rhs.k == Exp::VALUE && CanRetarget(r))
            At(Pc() - 1).a = uint8_t(e.reg);
          else
            Emit(OP_MOVE, e.reg, r);
        } else {
          // Works in place on the local's register.
          Emit(uint8_t(ArithOp(op)), e.reg, e.reg, r);
        }
        FreeExp(rhs);
        return e;
      }
      case Exp::FREE: {
        int r = ToAnyReg(rhs);
        if (op != '=') {
          int t = Alloc();
          Emit(OP_GETFREE, t, 0, 0, e.reg);
          Emit(uint8_t(ArithOp(op)), t, t, r);
          FreeReg(t);
          FreeExp(rhs);
          int res = Alloc();
          // t is released but still holds the new value, because allocating a register emits no
          // code. The instruction stores it and leaves the assignment's value in res.
          Emit(OP_SETFREE, res, t, 0, e.reg);
          return Exp{Exp::VALUE, res};
        }
        FreeExp(rhs);
        int res = Alloc();
        Emit(OP_SETFREE, res, r, 0, e.reg);
        return Exp{Exp::VALUE, res};
      }
      default: {  // FIELD
        int v = ToAnyReg(rhs);
        if (op == '=' || op == TK_NEWSLOT) {
          // The operands are freed before the result register is taken, so chained assignments do
          // not pile up temporaries.
          FreeExp(rhs);
          FreeExp(e);
          int t = Alloc();
          Emit(op == '=' ? OP_SET : OP_NEWSLOT, t, e.reg, e.key, v);
          return Exp{Exp::VALUE, t};
        }
        // Object and key were evaluated once and are reused for the read and the write, so side
        // effects in `a[f()] += 1` happen once.
        int t1 = Alloc();
        Emit(OP_GET, t1, e.reg, e.key, 0);
        Emit(uint8_t(ArithOp(op)), t1, t1, v);
        FreeReg(t1);
        FreeExp(rhs);
        FreeExp(e);
        int t = Alloc();
        Emit(OP_SET, t, e.reg, e.key, t1);
        return Exp{Exp::VALUE, t};
      }
    }
  }

  Exp LogicalOr() {
    Exp e = LogicalAnd();
    while (m_tok == TK_OR) {
      Lex();
      int r = ToAnyReg(e);
      FreeExp(e);
      int t = Alloc();
      // If r holds true the instruction copies it to t and jumps past the right side, so the
      // result is the deciding operand itself and not a boolean.
      int j = Emit(OP_OR, t, r);
      Exp rhs = LogicalAnd();
      ToReg(rhs, t);
      PatchHere(j);
      e = Exp{Exp::VALUE, t};
    }
    return e;
  }

  Exp LogicalAnd() {
    Exp e = BitwiseOr();
    while (true) {
      if (m_tok == TK_AND) {
        Lex();
        int r = ToAnyReg(e);
        FreeExp(e);
        int t = Alloc();
        int j = Emit(OP_AND, t, r);
        // Calls its own level, so `a && b in c` groups as a && (b in c); `in` and `instanceof`
        // share this level.
        Exp rhs = LogicalAnd();
        ToReg(rhs, t);
        PatchHere(j);
        e = Exp{Exp::VALUE, t};
      } else if (m_tok == TK_IN) {
        Binary(e, OP_IN, &Compiler::BitwiseOr);
      } else if (m_tok == TK_INSTANCEOF) {
        Binary(e, OP_INSTANCEOF, &Compiler::BitwiseOr);
      } else {
        return e;
      }
    }
  }

  // Shared by the binary operators: the left operand is in e, `next` parses the right one at the
  // next tighter level, and e becomes the result.
  void Binary(Exp& e, int op, Exp (Compiler::*next)()) {
    Lex();
    int l = ToAnyReg(e);
    Exp r = (this->*next)();
    int rr = ToAnyReg(r);
    FreeExp(r);
    FreeExp(e);
    // x + k and x - k with a small integer literal k: one instruction with an
    // immediate (c: 1 for +, 2 for -; d: the signed amount added).
    if ((op == OP_ADD || op == OP_SUB) && r.k == Exp::VALUE && IsTemp(rr) && rr != l && CanRetarget(rr) &&
        At(Pc() - 1).op == OP_LOADINT && At(Pc() - 1).d > -(1 << 30) && At(Pc() - 1).d < (1 << 30)) {
      // x + 5 drops the LOADINT and becomes ADDI t,x with c = 1 and d = 5; x - 5 has c = 2 and d =
      // -5. The range test keeps k well inside 32 bits, so it can be negated.
      int32_t k = At(Pc() - 1).d;
      m_fs->proto->_code.pop_back();
      int t = Alloc();
      Emit(OP_ADDI, t, l, op == OP_ADD ? 1 : 2, op == OP_ADD ? k : -k);
      e = Exp{Exp::VALUE, t};
      return;
    }
    int t = Alloc();
    Emit(uint8_t(op), t, l, rr);
    e = Exp{Exp::VALUE, t};
  }

  // From here down to Mult each level parses its operands with the next one, so operators bind
  // tighter further down. The loops group to the left: 10 - 4 - 3 is (10 - 4) - 3 = 3.
  Exp BitwiseOr() {
    Exp e = BitwiseXor();
    while (m_tok == '|') Binary(e, OP_BOR, &Compiler::BitwiseXor);
    return e;
  }
  Exp BitwiseXor() {
    Exp e = BitwiseAnd();
    while (m_tok == '^') Binary(e, OP_BXOR, &Compiler::BitwiseAnd);
    return e;
  }
  Exp BitwiseAnd() {
    Exp e = Equality();
    while (m_tok == '&') Binary(e, OP_BAND, &Compiler::Equality);
    return e;
  }
  Exp Equality() {
    Exp e = Comparison();
    while (true) {
      if (m_tok == TK_EQ) Binary(e, OP_EQ, &Compiler::Comparison);
      else if (m_tok == TK_NE) Binary(e, OP_NE, &Compiler::Comparison);
      else if (m_tok == TK_3WAYSCMP) Binary(e, OP_CMP3, &Compiler::Comparison);
      else return e;
    }
  }
  Exp Comparison() {
    Exp e = Shift();
    while (true) {
      if (m_tok == '<') Binary(e, OP_LT, &Compiler::Shift);
      else if (m_tok == '>') Binary(e, OP_GT, &Compiler::Shift);
      else if (m_tok == TK_LE) Binary(e, OP_LE, &Compiler::Shift);
      else if (m_tok == TK_GE) Binary(e, OP_GE, &Compiler::Shift);
      else return e;
    }
  }
  Exp Shift() {
    Exp e = Plus();
    while (true) {
      if (m_tok == TK_SHIFTL) Binary(e, OP_SHL, &Compiler::Plus);
      else if (m_tok == TK_SHIFTR) Binary(e, OP_SHR, &Compiler::Plus);
      else if (m_tok == TK_USHIFTR) Binary(e, OP_USHR, &Compiler::Plus);
      else return e;
    }
  }
  Exp Plus() {
    Exp e = Mult();
    while (true) {
      if (m_tok == '+') Binary(e, OP_ADD, &Compiler::Mult);
      else if (m_tok == '-') Binary(e, OP_SUB, &Compiler::Mult);
      else return e;
    }
  }
  Exp Mult() {
    Exp e = Unary();
    while (true) {
      if (m_tok == '*') Binary(e, OP_MUL, &Compiler::Unary);
      else if (m_tok == '/') Binary(e, OP_DIV, &Compiler::Unary);
      else if (m_tok == '%') Binary(e, OP_MOD, &Compiler::Unary);
      else return e;
    }
  }

  Exp UnaryOp(int op) {
    Lex();
    Exp e = Unary();
    int r = ToAnyReg(e);
    if (op == OP_NEG && e.k == Exp::VALUE && CanRetarget(r)) {
      SQInstruction& last = At(Pc() - 1);
      if (last.op == OP_LOADINT) {
        // Folds the minus into the literal. Unsigned arithmetic makes the smallest integer wrap to
        // itself, where a signed negation would be undefined.
        last.d = int32_t(0u - uint32_t(last.d));
        return e;
      }
      if (last.op == OP_LOADFLOAT) {
        // Flips the sign bit of the stored float pattern, which also turns 0.0 into -0.0.
        last.d = int32_t(uint32_t(last.d) ^ 0x80000000u);
        return e;
      }
    }
    FreeExp(e);
    int t = Alloc();
    Emit(uint8_t(op), t, r);
    return Exp{Exp::VALUE, t};
  }

  Exp Unary() {
    DepthGuard guard(this);
    switch (m_tok) {
      case '-': return UnaryOp(OP_NEG);
      case '!': return UnaryOp(OP_NOT);
      case '~': return UnaryOp(OP_BNOT);
      case TK_TYPEOF: return UnaryOp(OP_TYPEOF);
      case TK_CLONE: return UnaryOp(OP_CLONE);
      case TK_RESUME: return UnaryOp(OP_RESUME);
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        int delta = m_tok == TK_PLUSPLUS ? 1 : -1;
        Lex();
        Exp e = Prefixed();
        return IncDec(e, delta, true);
      }
      default:
        return Prefixed();
    }
  }

  // `++` and `--` use ADDI with c = 0, unlike the 1 and 2 of written-out + and -. The prefix form
  // yields the new value, the postfix form the old one.
  Exp IncDec(Exp& e, int delta, bool prefix) {
    switch (e.k) {
      case Exp::LOCAL:
        if (prefix) {
          Emit(OP_ADDI, e.reg, e.reg, 0, delta);
          return e;
        } else {
          int t = Alloc();
          // Keeps the old value for the postfix form; Discard removes this copy when nobody uses
          // it.
          Emit(OP_MOVE, t, e.reg);
          Emit(OP_ADDI, e.reg, e.reg, 0, delta);
          return Exp{Exp::VALUE, t};
        }
      case Exp::FREE: {
        int t = Alloc();
        Emit(OP_GETFREE, t, 0, 0, e.reg);
        int n = Alloc();
        Emit(OP_ADDI, n, t, 0, delta);
        Emit(OP_SETFREE, n, n, 0, e.reg);
        // t holds the old value up to here, so only the prefix form replaces it.
        if (prefix) Emit(OP_MOVE, t, n);
        FreeReg(n);
        return Exp{Exp::VALUE, t};
      }
      case Exp::FIELD: {
        if (e.key < 0) {
          int k = Alloc();
          Emit(OP_LOADK, k, 0, 0, e.lit);
          e.key = k;
        }
        int old = Alloc();
        Emit(OP_GET, old, e.reg, e.key, 0);
        int n = Alloc();
        Emit(OP_ADDI, n, old, 0, delta);
        Emit(OP_SET, n, e.reg, e.key, n);
        // The four registers are released before the result is allocated, but only t is written
        // after that, and the move reads n or old first.
        FreeReg(n);
        FreeReg(old);
        FreeExp(e);
        int t = Alloc();
        Emit(OP_MOVE, t, prefix ? n : old);
        return Exp{Exp::VALUE, t};
      }
      default:
        Error("can't '++' or '--' an expression");
    }
  }

  // Parses one factor and then a chain of suffixes. A field stays unread until the next suffix
  // shows whether it is called, indexed further or changed.
  Exp Prefixed() {
    Exp e = Factor();
    while (true) {
      switch (m_tok) {
        case '.': {
          Lex();
          SQObjectPtr name;
          if (m_tok == TK_PARENT) {
            Lex();
            int r = ToAnyReg(e);
            FreeExp(e);
            int t = Alloc();
            Emit(OP_GETPARENT, t, r);
            e = Exp{Exp::VALUE, t};
            break;
          }
          // `constructor` is a keyword to the lexer, so it needs its own branch to be usable as a
          // member name.
          if (m_tok == TK_CONSTRUCTOR) {
            name = m_ss->Str("constructor");
            Lex();
          } else {
            name = Expect(TK_IDENTIFIER);
          }
          // Saved now because the next assignment to e clears the mark that Call needs later.
          bool wasbase = e.isbase;
          int r = ToAnyReg(e);
          e = Exp{Exp::FIELD, r, -1, StringLiteral(name), false};
          e.selfthis = wasbase;
          break;
        }
        case '[': {
          // A '[' on a new line could continue the previous expression or begin a new one, so it
          // is refused instead of guessed.
          if (m_lex.m_prevtoken == '\n')
            Error("cannot brake deref/or comma needed after [exp]=value slot declaration");
          Lex();
          int r = ToAnyReg(e);
          Exp k = Expression();
          int kr = ToAnyReg(k);
          Expect(']');
          e = Exp{Exp::FIELD, r, kr, -1, false};
          break;
        }
        case '(':
          e = Call(e);
          break;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          // After a line break the operator belongs to the next statement, as its prefix form.
          if (m_lex.m_prevtoken == '\n') return e;
          int delta = m_tok == TK_PLUSPLUS ? 1 : -1;
          Lex();
          e = IncDec(e, delta, false);
          break;
        }
        default:
          return e;
      }
    }
  }

  // Builds the call in consecutive registers: function in base, `this` in base + 1, arguments from
  // base + 2. With the object of `obj.f(x)` in temporary 4, base is 4 and x goes to 6.
  Exp Call(Exp& callee) {
    int base;
    if (callee.k == Exp::FIELD) {
      if (callee.key >= 0) FreeReg(callee.key);
      FreeReg(callee.reg);
      base = Alloc();
      Alloc();
      if (callee.key >= 0)
        Emit(OP_PREPCALL, base, callee.reg, callee.key);
      else
        Emit(OP_PREPCALLK, base, callee.reg, callee.root ? 1 : 0, callee.lit);
      if (callee.selfthis) Emit(OP_MOVE, base + 1, 0);  // base.method() runs on this
    } else {
      // A plain value has no object of its own, so the current `this` is passed along.
      base = ToTemp(callee);
      int t = Alloc();
      Emit(OP_MOVE, t, 0);
    }
    Lex();  // (
    int nargs = 0;
    while (m_tok != ')') {
      Exp a = Expression();
      int r = ToTemp(a);
      // Arguments must lie without gaps behind `this`; a leaked temporary would shift them, so the
      // compiler stops instead of emitting a wrong call.
      if (r != base + 2 + nargs) Error("internal error: argument register");
      nargs++;
      // The comma between arguments is optional, as between array items.
      if (m_tok == ',') {
        Lex();
        if (m_tok == ')') Error("expression expected, found ')'");
      }
    }
    Lex();
    // Releases `this` and the arguments; the result replaces the function in base. The count
    // includes `this`, so f(1, 2) passes 3.
    m_fs->top = base + 1;
    Emit(OP_CALL, base, base, nargs + 1, 1);
    return Exp{Exp::VALUE, base};
  }

  Exp Factor() {
    switch (m_tok) {
      case TK_STRING_LITERAL: {
        int r = Alloc();
        Emit(OP_LOADK, r, 0, 0, StringLiteral(m_ss->Str(m_lex.m_string.data(), SQInteger(m_lex.m_string.size()))));
        Lex();
        return Exp{Exp::VALUE, r};
      }
      case TK_INTEGER: {
        int r = Alloc();
        Emit(OP_LOADINT, r, 0, 0, m_lex.m_nvalue);
        Lex();
        return Exp{Exp::VALUE, r};
      }
      case TK_FLOAT: {
        int r = Alloc();
        int32_t bits;
        // The float's bit pattern travels in the integer operand d; memcpy reinterprets it without
        // an aliasing problem.
        std::memcpy(&bits, &m_lex.m_fvalue, 4);
        Emit(OP_LOADFLOAT, r, 0, 0, bits);
        Lex();
        return Exp{Exp::VALUE, r};
      }
      case TK_TRUE:
      case TK_FALSE: {
        int r = Alloc();
        Emit(OP_LOADBOOL, r, 0, 0, m_tok == TK_TRUE ? 1 : 0);
        Lex();
        return Exp{Exp::VALUE, r};
      }
      case TK_NULL: {
        int r = Alloc();
        Emit(OP_LOADNULLS, r, 0, 0, 1);
        Lex();
        return Exp{Exp::VALUE, r};
      }
      case TK_IDENTIFIER: {
        SQObjectPtr name = m_ss->Str(m_lex.m_string.data(), SQInteger(m_lex.m_string.size()));
        Lex();
        // Names are resolved in this order: local, captured variable, `base`, and last a field of
        // `this` that falls back to the root table. A local named `base` therefore wins over the
        // keyword-like meaning.
        int reg = FindLocal(m_fs, name);
        if (reg >= 0) return Exp{Exp::LOCAL, reg};
        int o = FindOuter(m_fs, name);
        if (o >= 0) return Exp{Exp::FREE, o};
        if (std::strcmp(name._unVal.pString->_val, "base") == 0) {
          int r = Alloc();
          Emit(OP_GETBASE, r);
          Exp e{Exp::VALUE, r};
          e.isbase = true;
          return e;
        }
        return Exp{Exp::FIELD, 0, -1, StringLiteral(name), true};
      }
      case TK_THIS:
        Lex();
        return Exp{Exp::LOCAL, 0};
      case TK_DOUBLE_COLON: {
        Lex();
        int r = Alloc();
        Emit(OP_LOADROOT, r);
        SQObjectPtr name = Expect(TK_IDENTIFIER);
        return Exp{Exp::FIELD, r, -1, StringLiteral(name), false};
      }
      case '(': {
        Lex();
        Exp e = CommaExpr();
        Expect(')');
        // Loading the field here takes away its object, so (a.b)(x) calls with the current `this`
        // and (a.b) = 1 is refused. Locals keep their kind and stay assignable.
        if (e.k != Exp::LOCAL) ToAnyReg(e);
        return e;
      }
      case '[': {
        Lex();
        int r = Alloc();
        int pc = Emit(OP_NEWARRAY, r);
        int n = 0;
        while (m_tok != ']') {
          Exp v = Expression();
          int vr = ToAnyReg(v);
          Emit(OP_APPEND, r, vr);
          FreeExp(v);
          n++;
          if (m_tok == ',') Lex();
        }
        // The element count is known only after parsing, so it is patched into the instruction
        // that creates the array.
        At(pc).d = n;
        Lex();
        return Exp{Exp::VALUE, r};
      }
      case '{': {
        Lex();
        int r = Alloc();
        Emit(OP_NEWTABLE, r);
        ParseTable(r, '}');
        return Exp{Exp::VALUE, r};
      }
      case TK_CLASS: {
        Lex();
        int c = ClassExp();
        return Exp{Exp::VALUE, c};
      }
      case TK_FUNCTION: {
        Lex();
        int idx = CreateFunction(m_ss->Str("unknown"));
        int r = Alloc();
        Emit(OP_CLOSURE, r, 0, 0, idx);
        return Exp{Exp::VALUE, r};
      }
      case TK_VARGC: {
        Lex();
        int r = Alloc();
        Emit(OP_VARGC, r);
        return Exp{Exp::VALUE, r};
      }
      case TK_VARGV: {
        Lex();
        Expect('[');
        Exp k = Expression();
        int kr = ToTemp(k);
        Expect(']');
        return Exp{Exp::VARGV, 0, kr};
      }
      case TK_DELETE: {
        Lex();
        // Prefixed leaves the last field unread, which gives the object and key to delete from.
        Exp e = Prefixed();
        if (e.k == Exp::LOCAL) Error("cannot delete a local");
        if (e.k != Exp::FIELD) Error("can't delete an expression");
        if (e.key < 0) {
          int k = Alloc();
          Emit(OP_LOADK, k, 0, 0, e.lit);
          e.key = k;
        }
        FreeExp(e);
        int t = Alloc();
        Emit(OP_DELETE, t, e.reg, e.key);
        return Exp{Exp::VALUE, t};
      }
      case TK_DELEGATE: {
        Lex();
        Exp p = Expression();
        int pr = ToAnyReg(p);
        Expect(':');
        Exp t = Expression();
        int tr = ToAnyReg(t);
        FreeExp(t);
        FreeExp(p);
        int r = Alloc();
        Emit(OP_DELEGATE, r, pr, tr);
        return Exp{Exp::VALUE, r};
      }
      default:
        Error("expression expected");
    }
  }

  // Reads slots into the table in register t until the terminator and consumes it. Table literals
  // end with '}' and attribute lists with their own closing token; commas between slots are
  // optional.
  void ParseTable(int t, int terminator) {
    while (m_tok != terminator) {
      if (m_tok == TK_EOB) Error("unexpected end of script");
      int mark = m_fs->top;
      if (m_tok == TK_FUNCTION) {
        Lex();
        SQObjectPtr name = Expect(TK_IDENTIFIER);
        int k = Alloc();
        Emit(OP_LOADK, k, 0, 0, StringLiteral(name));
        int idx = CreateFunction(name);
        int f = Alloc();
        Emit(OP_CLOSURE, f, 0, 0, idx);
        Emit(OP_NEWSLOT, f, t, k, f);
      } else {
        int k;
        if (m_tok == '[') {
          Lex();
          Exp ke = CommaExpr();
          k = ToTemp(ke);
          Expect(']');
        } else {
          SQObjectPtr name = Expect(TK_IDENTIFIER);
          k = Alloc();
          Emit(OP_LOADK, k, 0, 0, StringLiteral(name));
        }
        Expect('=');
        Exp v = Expression();
        int vr = ToAnyReg(v);
        Emit(OP_NEWSLOT, vr, t, k, vr);
      }
      // Releases key and value, so a long literal needs no more registers than its largest slot.
      m_fs->top = mark;
      if (m_tok == ',') Lex();
    }
    Lex();
  }
};

}  // namespace

// The compiler object lives for this one call. proto is set only on success; on failure error
// holds the message and position.
bool sq_compile_source(SQSharedState* ss, const char* src, size_t size, const char* sourcename,
                       SQObjectPtr& proto, SQCompileError& error) {
  Compiler c(ss, src, size, sourcename, error);
  return c.Compile(proto);
}
