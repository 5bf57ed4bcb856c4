// Register-machine instruction set. Operands a, b, c are registers of the current
// frame (register 0 is `this`); d is a literal index, an immediate or a jump offset
// relative to the next instruction.
#pragma once

enum SQOpcode : uint8_t {
  OP_LOADNULLS,   // R[a .. a+d-1] = null
  OP_LOADK,       // R[a] = K[d]
  OP_LOADINT,     // R[a] = d
  OP_LOADFLOAT,   // R[a] = float bits d
  OP_LOADBOOL,    // R[a] = d != 0
  OP_LOADROOT,    // R[a] = root table
  OP_MOVE,        // R[a] = R[b]
  OP_GETFREE,     // R[a] = free variable d
  OP_SETFREE,     // free variable d = R[b]; R[a] = R[b]
  OP_GET,         // R[a] = R[b][R[c]]; d & 1: fall back to the root table (name lookup)
  OP_GETK,        // R[a] = R[b][K[d]]; c & 1: fall back to the root table
  OP_SET,         // R[b][R[c]] = R[d]; R[a] = R[d]
  OP_NEWSLOT,     // R[b][R[c]] <- R[d]; R[a] = R[d]
  OP_DELETE,      // R[a] = delete R[b][R[c]]
  OP_PREPCALL,    // R[a] = R[b][R[c]]; R[a+1] = R[b]
  OP_PREPCALLK,   // R[a] = R[b][K[d]]; R[a+1] = R[b]; c & 1: root fallback
  OP_CALL,        // R[a] = R[b](this = R[b+1], c - 1 arguments from R[b+2]); d = 0: result dropped
  OP_TAILCALL,    // OP_CALL followed by the OP_RETURN of R[a]: the callee reuses the frame
                  // when it is a script function (not a generator) and the frame is not a
                  // constructor's or a generator's and has no trap; otherwise a plain call
  OP_RETURN,      // return d ? R[a] : null
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD,   // R[a] = R[b] op R[c]
  OP_BAND, OP_BOR, OP_BXOR, OP_SHL, OP_SHR, OP_USHR,
  OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE, OP_CMP3,
  OP_ADDI,        // R[a] = R[b] + d; c = 0: increment of a number, c = 1 / 2: R[b] + k / R[b] - k
                  // with d = k / -k, any other operand type taking the full operator
  OP_NEG, OP_NOT, OP_BNOT,   // R[a] = op R[b]
  OP_TYPEOF, OP_CLONE,
  OP_IN,          // R[a] = R[b] in R[c]
  OP_INSTANCEOF,  // R[a] = R[b] instanceof R[c]
  OP_JCMP,        // if !(R[b] cmp R[c]) ip += d; a: the comparison opcode (OP_EQ .. OP_GE)
  OP_FORLOOP,     // R[a] += (c & 0x80 ? -1 : 1); if (R[a] cmp R[b]) ip += d; cmp: c & 0x7f (OP_EQ .. OP_GE)
  OP_JMP,         // ip += d
  OP_JZ,          // if !R[a] ip += d
  OP_JNZ,         // if R[a] ip += d
  OP_AND,         // if !R[b] { R[a] = R[b]; ip += d }
  OP_OR,          // if R[b] { R[a] = R[b]; ip += d }
  OP_NEWTABLE,    // R[a] = {}
  OP_NEWARRAY,    // R[a] = [] with capacity d
  OP_APPEND,      // R[a].append(R[b])
  OP_CLOSURE,     // R[a] = closure of function d
  OP_VARGC,       // R[a] = number of extra arguments
  OP_VARGV,       // R[a] = extra argument R[b]
  OP_FOREACH,     // iterate R[a]: key to R[b], value to R[b+1], state in R[c]; ip += d when done
  OP_PUSHTRAP,    // on error: R[a] = error, ip = next + d
  OP_POPTRAP,     // drop d traps
  OP_THROW,       // raise R[a]
  OP_DELEGATE,    // R[a] = R[c] with delegate R[b]
  OP_NEWCLASS,    // R[a] = class extending R[b] (c = 1: has base), attributes R[d] (d >= 0)
  OP_CLASSSLOT,   // R[a] class: slot R[b] <- R[c]; d: 1 static, 2: attributes from R[c+1]
  OP_YIELD,       // yield d ? R[a] : null; resumed value to R[a]
  OP_RESUME,      // R[a] = resume R[b]
  OP_GETBASE,     // R[a] = base class of the current function's class
  OP_GETPARENT,   // R[a] = delegate of table R[b], base of class R[b], else null
  OP_COUNT
};
