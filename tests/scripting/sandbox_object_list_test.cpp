// The sandbox object list as an ordered journal of the calls it makes: pass
// order by id, changes made during a pass held back until it ends, pause
// counts, stop and hide flags, ownership and the answers of failed calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scripting/sandbox_object_list.h"

namespace {

typedef std::vector<std::string> Journal;

// Writes every call under the name it was made with. The name does not follow a change of id, so
// an object renumbered from 1 to 10 still reports as "1". The journal is held by reference and
// must outlive the object, whose destructor writes to it too.
class CJournalObject : public CStageObject {
 public:
  CJournalObject(std::string name, Journal& journal) : m_Name(std::move(name)), m_Journal(journal) {}
  ~CJournalObject() override { m_Journal.push_back("~" + m_Name); }
  void Start() override { m_Journal.push_back("start " + m_Name); }
  void Update() override {
    m_Journal.push_back("update " + m_Name);
    // Runs after the entry is written and inside the list's pass, which lets a test change the
    // list while it is being walked.
    if (onUpdate) onUpdate();
  }
  void Draw() override { m_Journal.push_back("draw " + m_Name); }
  void Restore() override { m_Journal.push_back("restore " + m_Name); }
  void Pause() override { m_Journal.push_back("pause " + m_Name); }
  void Resume() override { m_Journal.push_back("resume " + m_Name); }
  void End() override { m_Journal.push_back("end " + m_Name); }
  void DrawDefault() override { m_Journal.push_back("default " + m_Name); }

  std::function<void()> onUpdate;

 private:
  std::string m_Name;
  Journal& m_Journal;
};

class CJournalFactory : public ISceneFactory {
 public:
  explicit CJournalFactory(Journal& journal) : m_Journal(journal) {}
  CStageObject* Create(int id) override {
    m_Journal.push_back("create " + std::to_string(id));
    // A negative id stands for a creation that fails. The request is in the journal by then.
    return id < 0 ? nullptr : new CJournalObject("made" + std::to_string(id), m_Journal);
  }
  // Writes its own line before the object's, so the journal tells a release through the factory
  // from a plain delete by the list.
  void Destroy(CStageObject* object) override {
    m_Journal.push_back("factory destroy");
    delete object;
  }

 private:
  Journal& m_Journal;
};

class ObjectListTest : public ::testing::Test {
 protected:
  // An owned object under the id, named by the id.
  CJournalObject* AddOwned(int id) {
    // The list owns the object from here on. The returned pointer is borrowed and ends when the
    // list destroys the object.
    auto* o = new CJournalObject(std::to_string(id), journal);
    EXPECT_TRUE(list.Add(o, id, true));
    return o;
  }
  Journal Take() {
    Journal j;
    j.swap(journal);
    return j;
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetIdAt(i));
    return ids;
  }

  // Declared before the list and therefore destroyed after it: the list's destructor ends and
  // deletes the objects still owned, and those write here.
  Journal journal;
  CSandboxObjectList list;
};

TEST_F(ObjectListTest, UpdateVisitsTheHighestIdFirstAndDrawPutsItOnTop) {
  AddOwned(3);
  AddOwned(1);
  AddOwned(2);
  // Start runs inside Add, so it follows the order of adding and not the ids.
  EXPECT_EQ(Take(), (Journal{"start 3", "start 1", "start 2"}));
  EXPECT_EQ(Ids(), (std::vector<int>{3, 2, 1}));
  list.Update();
  list.Draw();
  list.DrawDefault();
  list.Restore();
  // Update and Restore go from the highest id down. Both draw passes go up, so the highest id is
  // drawn last, over the others.
  EXPECT_EQ(Take(), (Journal{"update 3", "update 2", "update 1", "draw 1", "draw 2", "draw 3", "default 1",
                             "default 2", "default 3", "restore 3", "restore 2", "restore 1"}));
}

// One update pass in which object 5 removes 3, adds 4, renumbers 1 as 10 and
// removes 4 again after adding 6: nothing of it shows in the pass itself but
// the End and Start calls, which run at once.
TEST_F(ObjectListTest, ChangesDuringAPassTakeEffectWhenItEnds) {
  CJournalObject* five = AddOwned(5);
  AddOwned(3);
  AddOwned(1);
  Take();
  // The second Update below calls the hook again, and it must then change nothing.
  bool once = true;
  five->onUpdate = [&] {
    if (!once) return;
    once = false;
    list.Remove(3);
    EXPECT_FALSE(list.Exists(3));
    EXPECT_TRUE(list.Add(new CJournalObject("4", journal), 4, true));
    EXPECT_TRUE(list.Exists(4));
    Journal elsewhere;
    // A local object with a journal of its own. A list that took it over would try to delete it,
    // and a Start or End on it would show in that journal.
    CJournalObject refused("4b", elsewhere);
    // Object 4 is still waiting to join the order, but its id is already taken.
    EXPECT_FALSE(list.Add(&refused, 4, true));
    EXPECT_EQ(elsewhere, Journal{});
    EXPECT_TRUE(list.ChangeId(1, 10));
    EXPECT_TRUE(list.Add(new CJournalObject("6", journal), 6, true));
    list.Remove(6);
  };
  list.Update();
  // Renumbered in the pass, 1 keeps its place until the pass ends.
  EXPECT_EQ(Take(), (Journal{"update 5", "end 3", "start 4", "start 6", "end 6", "update 1", "~3", "~6"}));
  EXPECT_EQ(Ids(), (std::vector<int>{10, 5, 4}));
  list.Update();
  EXPECT_EQ(Take(), (Journal{"update 1", "update 5", "update 4"}));
}

TEST_F(ObjectListTest, RemovingOutsideAPassEndsAndDestroysAtOnce) {
  // Dies before the fixture's list does, so the object made through it must be removed within the
  // test.
  CJournalFactory factory(journal);
  AddOwned(1);
  auto* kept = new CJournalObject("2", journal);
  list.Add(kept, 2, false);
  EXPECT_TRUE(list.AddCreated(7, 3, &factory));
  // The first number goes to the factory, the second is the id in the list.
  EXPECT_FALSE(list.AddCreated(-1, 4, &factory));  // the factory makes nothing
  EXPECT_FALSE(list.AddCreated(8, 3, &factory));   // id in use: nothing is made
  Take();
  list.Remove(1);
  list.RemoveObject(kept);
  list.Remove(3);
  list.Remove(99);
  // Object 2 is ended but not deleted, because it was added as not owned; the test deletes it. The
  // factory's object goes back through Destroy.
  EXPECT_EQ(Take(), (Journal{"end 1", "~1", "end 2", "end made7", "factory destroy", "~made7"}));
  EXPECT_TRUE(list.IsEmpty());
  delete kept;
}

TEST_F(ObjectListTest, PauseCountsAndFlags) {
  AddOwned(1);
  AddOwned(2);
  AddOwned(3);
  Take();
  struct Row {
    std::function<bool()> call;
    bool answer;
    Journal calls;
  };
  // The object hears only the first pause and the last resume. For object 1, Pause and PauseAll
  // count to 2, so the first ResumeAll leaves it at 1 without a call and the second resumes it.
  // ResumeAll answers true even with nothing paused, while Resume on a single unpaused object
  // answers false.
  const Row rows[] = {
      {[&] { return list.Pause(2); }, true, {"pause 2"}},
      {[&] { return list.Pause(2); }, true, {}},
      {[&] { return list.Resume(2); }, true, {}},
      {[&] { return list.IsPaused(2); }, true, {}},
      {[&] { return list.Resume(2); }, true, {"resume 2"}},
      {[&] { return list.Resume(2); }, false, {}},
      {[&] { return list.Pause(9); }, false, {}},
      // PauseAll counts every entry up; a second pause of 1 needs two resumes.
      {[&] { return list.Pause(1); }, true, {"pause 1"}},
      {[&] { return list.PauseAll(); }, true, {"pause 3", "pause 2"}},
      {[&] { return list.ResumeAll(); }, true, {"resume 3", "resume 2"}},
      {[&] { return list.IsPaused(1); }, true, {}},
      {[&] { return list.ResumeAll(); }, true, {"resume 1"}},
      {[&] { return list.ResumeAll(); }, true, {}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.call(), r.answer) << &r - rows;
    EXPECT_EQ(Take(), r.calls) << &r - rows;
  }
  // Paused: neither updated nor drawn, but restored. Stopped: drawn only.
  // Hidden: updated only.
  list.Pause(1);
  EXPECT_TRUE(list.SetStopUpdate(2, true));
  EXPECT_TRUE(list.SetHide(3, true));
  EXPECT_FALSE(list.SetHide(9, true));
  EXPECT_TRUE(list.IsStopUpdate(2));
  EXPECT_TRUE(list.IsHide(3));
  EXPECT_FALSE(list.IsHide(2));
  Take();
  list.Update();
  list.Draw();
  list.Restore();
  EXPECT_EQ(Take(), (Journal{"update 3", "draw 2", "restore 3", "restore 2", "restore 1"}));
  // Clears the stop and hide flags only. Object 1 is still paused, so it stays out of both passes
  // below.
  list.SetStopUpdateAll(false);
  list.SetHideAll(false);
  list.Update();
  list.Draw();
  EXPECT_EQ(Take(), (Journal{"update 3", "update 2", "draw 2", "draw 3"}));
}

TEST_F(ObjectListTest, FailedCallsAnswerAndChangeNothing) {
  CJournalObject* one = AddOwned(1);
  AddOwned(3);
  auto* stray = new CJournalObject("stray", journal);
  Take();
  EXPECT_FALSE(list.Add(nullptr, 5, true));
  // A refused object stays with the caller, which is why the test deletes it itself at the end.
  EXPECT_FALSE(list.Add(stray, 3, true));
  EXPECT_FALSE(list.ChangeId(3, 1));
  EXPECT_FALSE(list.ChangeId(4, 8));
  EXPECT_FALSE(list.ChangeIdOfObject(stray, 8));
  EXPECT_EQ(list.GetIdAt(list.GetCount()), CSandboxObjectList::kNoId);
  EXPECT_EQ(list.GetIdAt(-1), CSandboxObjectList::kNoId);
  EXPECT_EQ(list.GetId(stray), 0);
  EXPECT_EQ(list.GetObject(4), nullptr);
  EXPECT_FALSE(list.ExistsObject(stray));
  EXPECT_FALSE(list.Disown(4));
  EXPECT_FALSE(list.IsOwned(4));
  EXPECT_FALSE(list.PauseObject(stray));
  // A refused Add must not have called Start on the stray object.
  EXPECT_EQ(Take(), Journal{});
  EXPECT_EQ(Ids(), (std::vector<int>{3, 1}));
  // Renumbering sorts again; a disowned object survives its removal.
  EXPECT_TRUE(list.ChangeIdOfObject(one, 7));
  EXPECT_EQ(Ids(), (std::vector<int>{7, 3}));
  EXPECT_TRUE(list.DisownObject(one));
  EXPECT_FALSE(list.IsOwnedObject(one));
  list.Remove(7);
  // Giving up ownership spares the object the delete but not the End.
  EXPECT_EQ(Take(), Journal{"end 1"});
  delete one;
  delete stray;
  Take();
}

TEST_F(ObjectListTest, ClearDuringAPassMarksAndEndsWhileAddsWait) {
  CJournalObject* two = AddOwned(2);
  AddOwned(1);
  Take();
  two->onUpdate = [&] {
    two->onUpdate = nullptr;
    list.Clear();
    list.Add(new CJournalObject("9", journal), 9, true);
  };
  list.Update();
  // Object 1 is ended before its turn and so gets no update. Object 9 comes after the Clear and
  // survives it; the cleared ones are deleted when the pass is over.
  EXPECT_EQ(Take(), (Journal{"update 2", "end 2", "end 1", "start 9", "~2", "~1"}));
  EXPECT_EQ(Ids(), (std::vector<int>{9}));
}

TEST_F(ObjectListTest, DestructionEndsAndDestroysOwnedObjectsOnly) {
  Journal j;
  auto* kept = new CJournalObject("kept", j);
  {
    CSandboxObjectList l;
    l.Add(new CJournalObject("a", j), 1, true);
    l.Add(kept, 2, false);
  }
  // Ends run from the highest id down and reach the object that is not owned as well, but only "a"
  // is deleted.
  EXPECT_EQ(j, (Journal{"start a", "start kept", "end kept", "end a", "~a"}));
  delete kept;
}

}  // namespace
