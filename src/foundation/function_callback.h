// Bound callbacks: heap objects that call a bound method (or a free function)
// when invoked. Threads, timers and hook lists hold them in a reference-
// counted CCallbackBox, which deletes the callback with itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class function_callback {
 public:
  // Calls the bound target; the target's result is dropped.
  virtual void operator()() = 0;
  virtual ~function_callback() = default;
  // Binds the callback to an object. A callback of a free function cannot be
  // bound: this logs and changes nothing.
  virtual void inner_bind(void* object);
};

// A free function.
class static_function_callback : public function_callback {
 public:
  typedef void (*Function)();
  explicit static_function_callback(Function function) : m_Function(function) {}
  void operator()() override {
    if (m_Function) m_Function();
  }

 private:
  Function m_Function;
};

// A method called on the bound object.
template <class T, class R = void>
class member_function_callback : public function_callback {
 public:
  typedef R (T::*Method)();
  member_function_callback(T* object, Method method) : m_Object(object), m_Method(method) {}
  void operator()() override { (m_Object->*m_Method)(); }
  void inner_bind(void* object) override { m_Object = static_cast<T*>(object); }

 private:
  T* m_Object;
  Method m_Method;
};

// A method called on (bound object pointer + adjustment bytes), for a
// callback bound through a pointer that is not the full object's.
template <class T, class R = void>
class adjusted_member_function_callback : public function_callback {
 public:
  typedef R (T::*Method)();
  adjusted_member_function_callback(void* object, Method method, ptrdiff_t adjustment)
      : m_Object(object), m_Method(method), m_Adjustment(adjustment) {}
  void operator()() override {
    T* target = reinterpret_cast<T*>(static_cast<char*>(m_Object) + m_Adjustment);
    (target->*m_Method)();
  }
  void inner_bind(void* object) override { m_Object = object; }

 private:
  void* m_Object;
  Method m_Method;
  ptrdiff_t m_Adjustment;
};

// new callbacks; the caller hands ownership on.
inline function_callback* make_callback(void (*function)()) {
  return new static_function_callback(function);
}
template <class T, class R>
function_callback* make_callback(T* object, R (T::*method)()) {
  return new member_function_callback<T, R>(object, method);
}

// Reference count and the owned callback (null when none).
class CCallbackBox {
 public:
  explicit CCallbackBox(function_callback* callback = nullptr) : m_RefCount(1), m_Callback(callback) {}
  virtual ~CCallbackBox() { delete m_Callback; }
  CCallbackBox(const CCallbackBox&) = delete;
  CCallbackBox& operator=(const CCallbackBox&) = delete;

  void AddRef() { ++m_RefCount; }
  // Count - 1; deletes the box (and the callback) at 0.
  void Release() {
    if (--m_RefCount == 0) delete this;
  }
  function_callback* Get() const { return m_Callback; }
  // Deletes the callback held so far and takes the new one.
  void Reset(function_callback* callback) {
    if (callback == m_Callback) return;
    delete m_Callback;
    m_Callback = callback;
  }
  // Calls the callback when one is held; false when none.
  bool Invoke() {
    if (!m_Callback) return false;
    (*m_Callback)();
    return true;
  }

 private:
  std::atomic<int32_t> m_RefCount;
  function_callback* m_Callback;
};

// A counted reference to a CCallbackBox, as lists of callbacks hold them.
class CCallbackPtr {
 public:
  CCallbackPtr() : m_Box(nullptr) {}
  // Takes ownership of the callback (may be null).
  explicit CCallbackPtr(function_callback* callback) : m_Box(new CCallbackBox(callback)) {}
  CCallbackPtr(const CCallbackPtr& other) : m_Box(other.m_Box) {
    if (m_Box) m_Box->AddRef();
  }
  CCallbackPtr(CCallbackPtr&& other) noexcept : m_Box(other.m_Box) { other.m_Box = nullptr; }
  CCallbackPtr& operator=(CCallbackPtr other) {
    CCallbackBox* box = m_Box;
    m_Box = other.m_Box;
    other.m_Box = box;
    return *this;
  }
  ~CCallbackPtr() {
    if (m_Box) m_Box->Release();
  }
  CCallbackBox* GetBox() const { return m_Box; }
  function_callback* Get() const { return m_Box ? m_Box->Get() : nullptr; }
  bool Invoke() const { return m_Box && m_Box->Invoke(); }

 private:
  CCallbackBox* m_Box;
};
