// Stage objects that write what happens to them into a journal, a factory
// that makes them by id, and a stand-in transition front.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/stage.h"

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  // Lines that start with the prefix, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> r;
    // A prefix also matches longer names: "update 1" finds "update 10" too, while Count compares
    // whole lines.
    for (auto& l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) r.push_back(l);
    return r;
  }
  size_t Count(const std::string& line) const {
    size_t n = 0;
    for (auto& l : lines) n += l == line;
    return n;
  }
  void Clear() { lines.clear(); }
};

class Probe : public CStageObject {
 public:
  Probe(Journal* j, std::string name) : m_J(j), m_Name(std::move(name)) {}
  ~Probe() override { m_J->Add("delete " + m_Name); }
  void Start() override {
    // Written before the callback runs, so lines the callback causes come after this one.
    m_J->Add("start " + m_Name);
    if (onStart) onStart();
  }
  void Update() override {
    m_J->Add("update " + m_Name);
    if (onUpdate) onUpdate();
  }
  void Draw() override { m_J->Add("draw " + m_Name); }
  void Restore() override { m_J->Add("restore " + m_Name); }
  void Pause() override { m_J->Add("pause " + m_Name); }
  void Resume() override { m_J->Add("resume " + m_Name); }
  void End() override { m_J->Add("end " + m_Name); }
  void DrawDefault() override { m_J->Add("default " + m_Name); }
  std::function<void()> onStart;
  std::function<void()> onUpdate;

 private:
  Journal* m_J;
  std::string m_Name;
};

class ProbeFactory : public ISceneFactory {
 public:
  explicit ProbeFactory(Journal* j) : m_J(j) {}
  CStageObject* Create(int id) override {
    // A negative id makes no object and leaves no line.
    if (id < 0) return nullptr;
    m_J->Add("create " + std::to_string(id));
    auto* p = new Probe(m_J, std::to_string(id));
    // Runs before the caller gets the object, so a test can still set onStart in time for the
    // first Start.
    if (onCreate) onCreate(id, p);
    return p;
  }
  std::function<void(int id, Probe*)> onCreate;
  void Destroy(CStageObject* o) override {
    // Carries no id; the delete below adds "delete N" right after it, which names the object.
    m_J->Add("destroy");
    delete o;
  }

 private:
  Journal* m_J;
};

class StandInTransiter : public ITransiter3D {
 public:
  explicit StandInTransiter(Journal* j) : m_J(j) {}
  void SetTransitionFactory(ITransitionFactory*) override {}
  bool Create(int id) override {
    m_J->Add("fx create " + std::to_string(id));
    // A negative id is still written down but counts as a failed creation, so a later Release
    // stays silent.
    m_Created = id >= 0;
    return m_Created;
  }
  void Release() override {
    if (m_Created) m_J->Add("fx release");
    m_Created = false;
  }
  bool IsCreated() override { return m_Created; }
  // The comma operator writes the line first and then answers true.
  bool BeginOutgoing() override { return m_J->Add("fx begin out"), true; }
  bool EndOutgoing() override { return m_J->Add("fx end out"), true; }
  bool BeginIncoming() override { return m_J->Add("fx begin in"), true; }
  bool EndIncoming() override { return m_J->Add("fx end in"), true; }
  bool Run(int progress) override { return m_J->Add("fx run " + std::to_string(progress)), true; }

 private:
  Journal* m_J;
  bool m_Created = false;
};

class StandInBlur : public IMotionBlur3D {
 public:
  explicit StandInBlur(Journal* j) : m_J(j) {}
  int Start(int alpha) override {
    m_J->Add("blur start " + std::to_string(alpha));
    m_Active = true;
    return alpha;
  }
  // Only notes the request: the blur stays active until Release.
  void FadeOut(int frames) override { m_J->Add("blur fade " + std::to_string(frames)); }
  void Release() override {
    if (m_Active) m_J->Add("blur release");
    m_Active = false;
  }
  void Update() override { m_J->Add("blur update"); }
  bool Draw() override { return m_J->Add("blur draw"), true; }
  bool IsActive() override { return m_Active; }

 private:
  Journal* m_J;
  bool m_Active = false;
};

class StandInEffects : public IStageEffectProvider {
 public:
  // Registers itself for the whole program, so only one should live at a time; the destructor sets
  // the provider to null instead of putting back an earlier one.
  explicit StandInEffects(Journal* j) : m_J(j) { SetStageEffectProvider(this); }
  ~StandInEffects() override { SetStageEffectProvider(nullptr); }
  ITransiter3D* CreateTransiter() override { return new StandInTransiter(m_J); }
  // Read at each call; while withBlur is false the caller gets null and must do without a blur.
  IMotionBlur3D* CreateMotionBlur() override { return withBlur ? new StandInBlur(m_J) : nullptr; }
  bool withBlur = false;
  // The colour is written in decimal: 0xFF000000 gives "clear 4278190080".
  void ClearTarget(uint32_t argb) override { m_J->Add("clear " + std::to_string(argb)); }

 private:
  Journal* m_J;
};
