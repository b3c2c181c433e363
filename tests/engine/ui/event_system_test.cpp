/*
 * Drives the UI event system with a hand-fed pointer and checks which widgets hear which events,
 * and in what order. Input is set first and takes effect when a frame runs, so the tests alternate
 * between the two. Recorders on the widgets append to one journal, which is cleared between the
 * steps of a test, while the hover state carries over: a later step can therefore begin with an
 * Exit from the widget hovered before. Drags are recorded apart, with their positions and deltas.
 */
#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

using namespace ui_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes every pointer event it gets into a shared journal, as "name.Event".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    Recorder(std::vector<std::string>* journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(PointerEventData& d) override {
        Note("Down");
        lastPosition = d.position;
    }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData& d) override {
        Note("Click");
        lastPosition = d.position;
    }
    Vector2 lastPosition;

private:
    // Written as the widget's name, a dot and the event, such as "front.Down", which is the form
    // the expected lists use.
    void Note(const char* what) { _journal->push_back(_name + "." + what); }
    std::vector<std::string>* _journal;
    std::string _name;
};

// Copies the values out of the event data, so a test can compare the steps after later frames have
// run.
struct DragStep {
    std::string what;
    Vector2 position;
    Vector2 delta;
};

class DragRecorder : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& d) override { steps.push_back({"Begin", d.position, d.delta}); }
    void OnDrag(PointerEventData& d) override { steps.push_back({"Drag", d.position, d.delta}); }
    void OnEndDrag(PointerEventData& d) override { steps.push_back({"End", d.position, d.delta}); }
    std::vector<DragStep> steps;
};

class EventSystemTest : public UiTest {
protected:
    EventSystemTest() { canvas = MakeCanvas(); }

    // An image (a pointer target) with a recorder, placed by its bottom-left corner.
    Recorder* Target(const std::string& name, Transform& parent, Vector2 bottomLeft, Vector2 size) {
        RectTransform* r = MakeBox(name, parent, bottomLeft, size);
        Add<Image>(r);
        return r->gameObject().AddComponent<Recorder>(&journal, name);
    }

    Canvas* canvas = nullptr;
    // Shared by all the recorders of a test, so it shows the order of events between widgets as
    // well as within one.
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(EventSystemTest, ClickOnOverlappingWidgetsReachesOnlyTheTopMost) {
    Target("back", canvas->transform(), {100, 100}, {200, 200});
    Target("front", canvas->transform(), {150, 150}, {200, 200});  // later sibling: drawn on top
    // Parks the pointer outside both boxes first, so the Enter in the list comes from the click's
    // own press frame.
    input.Move(-1, Vector2(10, 10));
    Frame();
    // Inside both boxes: back covers 100 to 300 on each axis and front covers 150 to 350.
    Click(Vector2(200, 200));
    EXPECT_THAT(journal, ElementsAre("front.Enter", "front.Down", "front.Up", "front.Click"));
    // Outside the front one, the back one takes it.
    journal.clear();
    Click(Vector2(120, 120));
    EXPECT_THAT(journal, ElementsAre("front.Exit", "back.Enter", "back.Down", "back.Up", "back.Click"));
    // The ray cast lists both under the overlap, top-most first.
    const auto hits = events->RaycastAll(Vector2(200, 200));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "front");
    EXPECT_EQ(hits[1].gameObject->name(), "back");
    EXPECT_TRUE(events->IsPointerOverUI(Vector2(200, 200)));
    EXPECT_FALSE(events->IsPointerOverUI(Vector2(50, 50)));
}

TEST_F(EventSystemTest, CanvasGroupWithBlocksPointerOffLetsTheClickThrough) {
    Target("back", canvas->transform(), {100, 100}, {200, 200});
    RectTransform* panel = MakeBox("panel", canvas->transform(), {0, 0}, {1920, 1080});
    // The group sits on the panel, not on the front widget, so the later change must reach front
    // through its parent.
    auto* group = Add<CanvasGroup>(panel);
    Target("front", panel->transform(), {150, 150}, {200, 200});
    Click(Vector2(200, 200));
    EXPECT_THAT(journal, ElementsAre("front.Enter", "front.Down", "front.Up", "front.Click"));
    journal.clear();
    group->SetBlocksRaycasts(false);
    Click(Vector2(201, 201));
    EXPECT_THAT(journal, ElementsAre("front.Exit", "back.Enter", "back.Down", "back.Up", "back.Click"));
    // A child group that ignores its parents blocks again.
    journal.clear();
    // Child 0 of the panel is front. With its own group ignoring the parents, the panel's
    // switched-off blocking no longer applies to it, and the pointer leaves back again.
    auto* own = panel->transform().GetChild(0)->gameObject().AddComponent<CanvasGroup>();
    own->SetIgnoreParentGroups(true);
    Click(Vector2(202, 202));
    EXPECT_THAT(journal, ElementsAre("back.Exit", "front.Enter", "front.Down", "front.Up", "front.Click"));
    // A graphic that is not a pointer target is never hit.
    journal.clear();
    panel->transform().GetChild(0)->gameObject().GetComponent<Image>()->SetRaycastTarget(false);
    Click(Vector2(203, 203));
    EXPECT_THAT(journal, ElementsAre("front.Exit", "back.Enter", "back.Down", "back.Up", "back.Click"));
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasIsOnTopWhateverTheCreationOrder) {
    // Made first but given order 10, so it wins over the later canvas of order 0 only if the
    // sorting order outranks creation order.
    Canvas* popup = MakeCanvas("Popup", 10);
    Target("popup", popup->transform(), {0, 0}, {500, 500});
    Canvas* hud = MakeCanvas("Hud", 0);
    Target("hud", hud->transform(), {0, 0}, {500, 500});
    Click(Vector2(250, 250));
    EXPECT_THAT(journal, ElementsAre("popup.Enter", "popup.Down", "popup.Up", "popup.Click"));
    journal.clear();
    // The pointer stays where it was, yet popup still gets its Exit, because the hover is worked
    // out again once its canvas no longer takes part.
    popup->SetEnabled(false);
    Click(Vector2(250, 250));
    EXPECT_THAT(journal, ElementsAre("popup.Exit", "hud.Enter", "hud.Down", "hud.Up", "hud.Click"));
}

TEST_F(EventSystemTest, PressAndReleaseOnDifferentWidgetsIsNoClick) {
    Target("a", canvas->transform(), {0, 0}, {100, 100});
    Target("b", canvas->transform(), {200, 0}, {100, 100});
    input.Press(-1, Vector2(50, 50));
    Frame();
    // Moves and releases in one frame. The Up goes to the pressed widget a before the hover passes
    // to b, and neither gets a Click since the press and the release met different widgets.
    input.SetPointer(-1, Vector2(250, 50), false);
    Frame();
    EXPECT_THAT(journal, ElementsAre("a.Enter", "a.Down", "a.Up", "a.Exit", "b.Enter"));
}

TEST_F(EventSystemTest, EnterAndExitReachTheWholeHoveredChain) {
    RectTransform* panel = MakeBox("panel", canvas->transform(), {0, 0}, {400, 400});
    // The panel has a recorder but no image, so the pointer hits only the icon. The panel hears
    // Enter and Exit as the icon's parent, and after it in both cases.
    panel->gameObject().AddComponent<Recorder>(&journal, "panel");
    Target("icon", panel->transform(), {10, 10}, {50, 50});
    input.Move(-1, Vector2(30, 30));
    Frame();
    EXPECT_THAT(journal, ElementsAre("icon.Enter", "panel.Enter"));
    journal.clear();
    input.Move(-1, Vector2(900, 900));
    Frame();
    EXPECT_THAT(journal, ElementsAre("icon.Exit", "panel.Exit"));
    EXPECT_FALSE(events->IsPointerOverUI());
}

TEST_F(EventSystemTest, TouchesAreTrackedApartAndATouchThatVanishesIsReleased) {
    // Two sticks held at once by two fingers.
    Recorder* left = Target("left", canvas->transform(), {0, 0}, {400, 400});
    Recorder* right = Target("right", canvas->transform(), {1500, 0}, {400, 400});
    input.Press(0, Vector2(100, 100));
    input.Press(1, Vector2(1600, 100));
    Frame();
    EXPECT_THAT(journal, ElementsAre("left.Enter", "left.Down", "right.Enter", "right.Down"));
    EXPECT_TRUE(Near(left->lastPosition, Vector2(100, 100)));
    EXPECT_TRUE(Near(right->lastPosition, Vector2(1600, 100)));
    EXPECT_TRUE(events->IsPointerOverUI(0));
    journal.clear();
    // Drops the finger without a release. The system finishes the press itself at the last known
    // place, which gives Up and Click before Exit, and then forgets the pointer, so looking it up
    // gives null. The left finger is still held and adds nothing to the journal.
    input.RemovePointer(1);
    Frame();
    EXPECT_THAT(journal, ElementsAre("right.Up", "right.Click", "right.Exit"));
    EXPECT_EQ(events->pointer(1), nullptr);
}

TEST_F(EventSystemTest, DragEventsCarryTheDeltaInScreenPixels) {
    ui->SetScreenSize(Vector2(3840, 2160));  // scale factor 2: pixels are not canvas units
    // Placed in canvas units, so at scale 2 it covers pixels 200 to 600 on each axis and the press
    // at 300, 300 lands on it.
    RectTransform* knob = MakeBox("knob", canvas->transform(), {100, 100}, {200, 200});
    Add<Image>(knob);
    auto* drag = knob->gameObject().AddComponent<DragRecorder>();
    input.Press(-1, Vector2(300, 300));
    Frame();
    input.Move(-1, Vector2(305, 300));  // under the 10 px threshold
    Frame();
    EXPECT_THAT(drag->steps, IsEmpty());
    // Now 30 pixels from the press, past the threshold, so Begin and the first Drag both come in
    // this frame. The delta counts from the previous frame, not from the press: 330 - 305 = 25.
    input.Move(-1, Vector2(330, 300));
    Frame();
    input.Move(-1, Vector2(330, 280));
    Frame();
    Frame();  // no movement: no drag event
    input.Release(-1);
    Frame();
    // Begin, two Drags and End. The small move and the still frame leave no step.
    ASSERT_EQ(drag->steps.size(), 4u);
    EXPECT_EQ(drag->steps[0].what, "Begin");
    EXPECT_EQ(drag->steps[1].what, "Drag");
    EXPECT_TRUE(Near(drag->steps[1].position, Vector2(330, 300)));
    EXPECT_TRUE(Near(drag->steps[1].delta, Vector2(25, 0)));
    EXPECT_EQ(drag->steps[2].what, "Drag");
    EXPECT_TRUE(Near(drag->steps[2].delta, Vector2(0, -20)));
    EXPECT_EQ(drag->steps[3].what, "End");
    EXPECT_TRUE(Near(drag->steps[3].position, Vector2(330, 280)));
    // The mouse pointer's data outlives the release, and its press position is still where the
    // press began, not where the drag ended.
    EXPECT_TRUE(Near(events->pointer(-1)->pressPosition, Vector2(300, 300)));
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhileInteractableButBlocksEitherWay) {
    // Larger than the button and beneath it, so any press the button let through would show up in
    // the journal.
    Target("under", canvas->transform(), {0, 0}, {300, 300});
    RectTransform* r = MakeBox("button", canvas->transform(), {0, 0}, {200, 100});
    Add<Image>(r);
    auto* button = Add<Button>(r);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Click(Vector2(50, 50));
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Click(Vector2(50, 50));
    // The same refusal by another road: the button itself is interactable again, but the group
    // above its state is not, and the button still reports Disabled.
    auto* group = Add<CanvasGroup>(r);
    button->SetInteractable(true);
    group->SetInteractable(false);
    Click(Vector2(50, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_THAT(journal, IsEmpty());  // the widget beneath never saw the presses
    group->SetInteractable(true);
    // The group is interactable again by now, so the count staying at 1 is due to the missing
    // listener and not to a disabled button.
    button->onClick.RemoveAllListeners();
    Click(Vector2(50, 50));
    EXPECT_EQ(clicks, 1);
    // The pressed tint goes on the button's graphic, not into its colour.
    input.Press(-1, Vector2(50, 50));
    Frame();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(Color32(button->targetGraphic()->tint()), Color32(button->colors().pressedColor));
    EXPECT_EQ(Color32(button->targetGraphic()->color()), Color32(Color::white));
    input.Release(-1);
    Frame();
}

TEST_F(EventSystemTest, WidgetDestroyedWhilePressedIsForgotten) {
    Recorder* rec = Target("doomed", canvas->transform(), {0, 0}, {100, 100});
    input.Press(-1, Vector2(50, 50));
    Frame();
    // The pointer stays put and is released a frame later. The destroyed widget must get no Up,
    // Click or Exit, and nothing may still count as hovered.
    Object::Destroy(&rec->gameObject());
    Frame();
    input.Release(-1);
    Frame();
    EXPECT_THAT(journal, ElementsAre("doomed.Enter", "doomed.Down"));
    EXPECT_FALSE(events->IsPointerOverUI());
}
