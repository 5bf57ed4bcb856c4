// One scene-script virtual machine of the program. Open makes the machine with the
// standard error handlers and a print function that writes script output and
// errors (with their call stacks) to the log while the log window is enabled, and
// drops them otherwise. Member functions of program objects become natives of the
// root table; a native reads its arguments with the typed getters and answers with
// one Return call (its member function then returns 1) or none (0).
//
// Stack rule: an operation that does not suspend the script leaves the stack top
// where it found it. A script that suspends keeps its frames (and the table and
// function the host pushed to call it); the host sees an empty stack above them,
// and when the script ends the machine's stack is empty again. A wake-up pushes
// and pops nothing: Suspend() returns null to the script.
//
// Used only on the window thread. Natives run inside CallFunction, CompileFile (the
// script's top level) or WakeUp. The bound objects must outlive the machine (Close
// or destruction); the binders are owned and deleted with the machine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "squirrel/squirrel.h"

class CSquirrelVM {
 public:
  CSquirrelVM() = default;
  virtual ~CSquirrelVM();
  CSquirrelVM(const CSquirrelVM&) = delete;
  CSquirrelVM& operator=(const CSquirrelVM&) = delete;

  // Closes a machine already open first. Always true.
  bool Open(int stackSize);
  // Closes the machine (also while suspended) and deletes every binder.
  void Close();

  // Makes name a slot of the root table holding a native closure whose free
  // variable calls function on object. Does nothing without a machine; a second
  // registration of a name replaces the slot.
  template <class T>
  void RegisterNativeFunction(const char* name, int (T::*function)(CSquirrelVM& vm), T* object) {
    if (m_VM == nullptr) return;
    AddBinder(name, std::make_unique<CMemberBinder<T>>(function, object, this));
  }

  // Argument i of the native being called (0 = first script argument). Another type,
  // a missing argument or no machine reads as false, 0, 0.0 or "": nothing converts.
  bool GetBool(int i);
  int GetInt(int i);
  float GetFloat(int i);
  std::string GetString(int i);

  // Push the native's result; nothing without a machine.
  void ReturnBool(bool b);
  void ReturnInt(int n);
  void ReturnFloat(float x);
  void ReturnString(const std::string& text);

  bool IsSuspended();
  // For a native to return: -1 without a machine, 0 when already suspended, else the
  // language's suspend flag, which stops the script after the native returns.
  int Suspend();
  // Runs a suspended script on until it suspends again or ends: -1 without a
  // machine, 0 when not suspended, else the language's result (negative after a
  // run-time error, which has then been logged with its call stack).
  int WakeUp();

  // Calls the root-table function name with no arguments. True also when there is
  // no such function (nothing runs); false without a machine or while a script is
  // suspended (a second call stack on top of a suspended one is refused and logged).
  bool CallFunction(const char* name);
  // Preprocesses the file, compiles it with the path as its source name and runs its
  // top level. False without a machine, while suspended, when preprocessing fails,
  // on a compile error or when the top level raises an error.
  bool CompileFile(const char* path);

  // The machine (null when closed), for code that needs the C interface directly.
  HSQUIRRELVM GetHandle() const { return m_VM; }

 private:
  class CBinder {
   public:
    virtual ~CBinder() = default;
    virtual int Invoke() = 0;
  };
  template <class T>
  class CMemberBinder : public CBinder {
   public:
    CMemberBinder(int (T::*function)(CSquirrelVM&), T* object, CSquirrelVM* vm)
        : m_Function(function), m_Object(object), m_VM(vm) {}
    int Invoke() override { return (m_Object->*m_Function)(*m_VM); }

   private:
    int (T::*m_Function)(CSquirrelVM&);
    T* m_Object;
    CSquirrelVM* m_VM;
  };

  void AddBinder(const char* name, std::unique_ptr<CBinder> binder);
  static SQInteger CallThunk(HSQUIRRELVM v);
  static void PrintToLog(HSQUIRRELVM v, const SQChar* format, ...);
  // Argument i's stack slot when it holds a value of the type, else 0.
  SQInteger ArgumentSlot(int i, SQObjectType type);

  HSQUIRRELVM m_VM = nullptr;
  std::vector<std::unique_ptr<CBinder>> m_Binders;
};
