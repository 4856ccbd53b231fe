/*
 * Builds the sample windows, each by a function that makes a form, puts controls with fixed sample
 * content on it and returns it not yet shown. Controls are created with the form, or a control on
 * it, as owner, so callers hold just the form. Handlers capture plain pointers to controls of the
 * same form and take no ownership. Two forms are classes of their own, because their controls
 * point at helper objects that must be kept with the form. MakeAllForms runs the makers in turn
 * and pairs each form with a name.
 */
#include "showcase/ShowcaseForms.h"

#include <fstream>

#include "QolnLib/controls/Flexpanel.h"
#include "QolnLib/controls/Tknob.h"
#include "QolnLib/controls/Transparentarrow.h"
#include "QolnLib/controls/VButton.h"
#include "QolnLib/controls/VclutilItemList.h"
#include "QolnLib/controls/Vcombobox.h"
#include "QolnLib/controls/Vitembox.h"
#include "QolnLib/controls/Vtreeview.h"
#include "QolnLib/display/Vedit.h"
#include "QolnLib/grid/Vgrid.h"
#include "showcase/SampleBook.h"
#include "QolnLib/services/DirUtils.h"
#include "platform/rtl/FileSystem.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "showcase/ShowcasePictures.h"

namespace showcase {

namespace {

// The form gets no owner, so the returned pointer alone keeps it. Width and height are those of
// the whole window, and the place is the same for each form until the caller moves it.
std::unique_ptr<TForm> NewForm(const char* caption, int width, int height) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(caption);
  form->SetBounds(40, 40, width, height);
  return form;
}

// The parent serves as owner too, so the returned pointer is for setting up and must not be
// deleted by the caller. T needs a constructor that takes its owner. A control that changes its
// own bounds later, by alignment or kind, must be given them again after this call.
template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

TLabel* Caption(TWinControl* parent, int left, int top, const char* text) {
  auto* label = Place<TLabel>(parent, left, top, 120, 16);
  label->SetCaption(text);
  return label;
}

// A knob that writes its value under itself while it is turned.
TKnob* Knob(TForm* form, int left, int top, TImage* strip, double value) {
  auto* knob = Place<TKnob>(form, left, top, 48, 48);
  knob->SetKnobImages(strip);
  knob->KnobVal()->SetShiftStateToChange(TShiftState{ssLeft});
  knob->KnobVal()->SetDirectMouseDepend(false);
  knob->KnobVal()->SetValue(value);
  // The label starts 52 pixels down: the knob's 48 and a gap of 4.
  TLabel* shown = Caption(form, left, top + 52, "");
  // The first text is written by hand, since the value was set before the handler below existed.
  shown->SetCaption(knob->KnobVal()->ValueText(value));
  // The text is made from v, the value on its way in, not from the one the knob holds. v comes by
  // reference and is left as it is, so the label follows the turn without altering it.
  knob->KnobVal()->OnValueChanging = [shown, knob](TObject*, double& v) {
    shown->SetCaption(knob->KnobVal()->ValueText(v));
  };
  return knob;
}

// Lets end points land on a 20-pixel grid in the left two thirds of the form.
class GridTarget : public vThrowPointTarget {
public:
  explicit GridTarget(TForm* form) : form_(form) {}
  // Rounds each coordinate to the nearest multiple of 20: 47 gives 57 / 20 * 20 = 40, and 50 gives
  // 60. The placed point is written even when the answer is false. The limit is tested on the x
  // that came in, not on the rounded one, so with a limit of 300 an x of 299 is accepted and
  // placed at 300.
  bool CheckThrowPoint(TTransparentArrow*, int x, int y, int& placedX, int& placedY, bool) override {
    placedX = (x + 10) / 20 * 20;
    placedY = (y + 10) / 20 * 20;
    return x < form_->ClientWidth() * 2 / 3;
  }

private:
  // Not owned: the form holds this target as a member. Its width is read at each check, so the
  // limit follows a resized form.
  TForm* form_;
};

// The arrows' form keeps the drop target its arrows point to.
class TArrowsForm : public TForm {
public:
  // The target just stores the pointer here and does not use the form while it is still being
  // constructed.
  TArrowsForm() : TForm(nullptr), target(this) {}
  GridTarget target;
};

// The lists' form keeps the item list and the images its cells show.
class TListsForm : public TForm {
public:
  TListsForm() : TForm(nullptr) {}
  TItemList items;
  // MakeListsForm points this at the form and items at this, so that a cell can name a picture.
  TNamedImageSource images;
};

// A right-click menu of an editor's clipboard commands (each editor binds its own).
TPopupMenu* ClipboardMenu(TForm* form) {
  // Each call makes a new menu owned by the form; two editors therefore need two calls.
  auto* menu = new TPopupMenu(form);
  const struct {
    const char* caption;
    int tag;
  } commands[] = {{"Copy", kVEditCopyTag},
                  {"Cut", kVEditCutTag},
                  {"Paste", kVEditPasteTag},
                  {"Paste over the selection", kVEditMultiPasteTag},
                  {"Clear", kVEditClearTag}};
  for (const auto& c : commands) {
    auto* item = new TMenuItem(form);
    item->SetCaption(c.caption);
    // No click handler is set here. The tag is what tells one command from another, so it has to
    // stay one of the editor's own constants.
    item->Tag = c.tag;
    menu->Items()->Add(item);
  }
  return menu;
}

}  // namespace

std::unique_ptr<TForm> MakeStandardControlsForm() {
  auto form = NewForm("Standard controls", 420, 300);
  TForm* f = form.get();
  Caption(f, 12, 12, "Name:");
  Place<TEdit>(f, 80, 10, 160, 22)->SetText("www.example.com");
  Place<TButton>(f, 260, 10, 80, 25)->SetCaption("Analyse");
  auto* check = Place<TCheckBox>(f, 12, 44, 160, 20);
  check->SetCaption("Skip robots");
  check->SetChecked(true);
  Place<TRadioButton>(f, 180, 44, 100, 20)->SetCaption("Daily");
  auto* box = Place<TComboBox>(f, 12, 74, 160, 22);
  for (const char* item : {"default", "compact", "plain"}) box->Items()->Add(item);
  // The index is set after the items, as it has to name one that exists.
  box->SetItemIndex(0);
  auto* list = Place<TListBox>(f, 12, 106, 160, 90);
  for (const char* item : {"access.log", "access.log.1", "access.log.2.gz"}) list->Items()->Add(item);
  auto* memo = Place<TMemo>(f, 190, 74, 200, 122);
  memo->Lines()->Add("Found 3 log file(s).");
  memo->Lines()->Add("Finished.");
  auto* bar = Place<TProgressBar>(f, 12, 210, 378, 18);
  bar->SetPosition(60);
  Place<TPanel>(f, 12, 236, 378, 24)->SetCaption("A panel");
  return form;
}

std::unique_ptr<TForm> MakeKnobsForm() {
  auto form = NewForm("Knobs, sliders and image buttons", 460, 330);
  TForm* f = form.get();
  // Eleven frames of 48 pixels make a strip of 528 by 48. The frame size equals the 48 by 48
  // bounds that Knob gives, and one strip serves all four knobs, so changing it changes them
  // together.
  TImage* dials = DialStrip(f, 11, 48, MakeColor(255, 170, 0));
  Caption(f, 12, 8, "Knobs");
  Knob(f, 12, 28, dials, 0);
  Knob(f, 72, 28, dials, 50);
  TKnob* automated = Knob(f, 132, 28, dials, 80);
  automated->KnobVal()->SetAutomated(true);
  TKnob* muted = Knob(f, 192, 28, dials, 30);
  muted->SetMuteUpdrawImage(Swatch(f, 14, 14, MakeColor(200, 0, 0)));
  muted->KnobVal()->SetStateType(knobMuted);

  Caption(f, 12, 110, "Check box");
  auto* check = Place<TKnob>(f, 12, 130, 24, 24);
  check->SetKind(knbtpeCheckBox);
  check->SetKnobImages(CheckStrip(f, 24));
  // The strip has two frames, an empty box and a ticked one, so the highest value is 1. Setting 1
  // below starts the box ticked.
  check->KnobVal()->SetMax(1);
  check->KnobVal()->SetShiftStateToChange(TShiftState{ssLeft});
  check->KnobVal()->SetValue(1);

  Caption(f, 260, 8, "Sliders");
  for (int i = 0; i < 2; ++i) {
    auto* slider = Place<TKnob>(f, 260 + 60 * i, 28, 40, 220);
    slider->SetKind(knbtpeSlider);
    slider->SetBkColor(MakeColor(40, 40, 46));
    // The flag and the picture must agree. For the second slider both are dual, and TrackPicture
    // then returns a picture 16 wide, two variants of 8 side by side; the first slider gets a
    // single one, 8 wide.
    slider->SetDualTrackImage(i == 1);
    slider->SetTrackImage(TrackPicture(f, 8, 190, i == 1));
    slider->SetKnobImagesOrientation(orVertical);
    // The thumb's strip holds a single frame, so the count is fixed to 1 to match it.
    slider->SetForcedKnobCount(1);
    slider->SetKnobImages(ThumbStrip(f, 1, 28, 12));
    slider->SetTrackBegOffPos(0.08);
    slider->SetTrackEndOffPos(0.08);
    slider->TrackVal()->SetInverted(true);
    slider->TrackVal()->SetShiftStateToChange(TShiftState{ssLeft});
    slider->TrackVal()->SetValue(i == 0 ? 30 : 70);
    // A slider's value is the track's, set just above. The knob's parameter and the mouse wheel
    // are therefore both directed to kpiTrackVal.
    slider->KnobVal()->SetSubstParamID(kpiTrackVal);
    slider->SetDefaultParamForMouseWheel(kpiTrackVal);
    slider->TrackVal()->SetWheelAccept(watAlways);
  }

  Caption(f, 12, 180, "Image buttons");
  const KNOBPARAMSTATE states[] = {kpsNormal, kpsHotTracked, kpsPressed};
  TImage* normal = ButtonFace(f, 32, MakeColor(60, 90, 160));
  TImage* hot = ButtonFace(f, 32, MakeColor(90, 130, 220));
  TImage* pressed = ButtonFace(f, 32, MakeColor(30, 50, 100));
  // The buttons share the same three faces and differ in the state forced on them, so normal, hot
  // and pressed can be seen at once without a mouse, in a rendered picture too. Their left edges
  // fall at 12, 56 and 100.
  for (int i = 0; i < 3; ++i) {
    auto* button = Place<TVButton>(f, 12 + 44 * i, 200, 40, 40);
    button->SetKnobImages(normal);
    button->SetKnobImagesHotTracked(hot);
    button->SetKnobImagesPressed(pressed);
    button->SetState(states[i]);
  }
  return form;
}

// NewForm makes a plain TForm, so this form is made directly and given its caption and bounds
// here. It needs its own type to carry the drop target that two of the arrows point to.
std::unique_ptr<TForm> MakeArrowsForm() {
  auto owned = std::make_unique<TArrowsForm>();
  TArrowsForm* f = owned.get();
  f->SetCaption("Transparent arrows");
  f->SetBounds(40, 40, 460, 330);
  f->SetColor(MakeColor(245, 240, 225));
  GridTarget* target = &f->target;
  // The bounds given to Place are mere placeholders for the arrows; SetPos then puts each one
  // between its two end points.
  auto* plain = Place<TTransparentArrow>(f, 0, 0, 10, 10);
  plain->SetPos(40, 40, 260, 120);
  plain->ThrowPointTarget = target;
  auto* centred = Place<TTransparentArrow>(f, 0, 0, 10, 10);
  centred->SetCenterImage(Swatch(f, 14, 26, MakeColor(40, 60, 140)));
  centred->SetActivityLevel(0.6f);
  centred->SetPos(60, 240, 380, 180);
  centred->ThrowPointTarget = target;
  // Unlike the other two, this arrow is given no drop target.
  auto* wide = Place<TTransparentArrow>(f, 0, 0, 10, 10);
  wide->SetarrowWidth(14);
  wide->SetarrowLineWidth(4);
  wide->Brush()->SetColor(MakeColor(120, 170, 230));
  wide->SetPos(400, 30, 330, 280);
  // The fade and the meter move on the form's own clock.
  auto* ticker = new TTimer(f);
  ticker->SetInterval(60);
  // One timer drives all three arrows, about 16 times a second at 60 ms. The pointers are copied
  // into the handler, which works because the timer and the arrows belong to the same form. An
  // arrow added to this form must be added to this list as well, or it gets no ticks.
  ticker->OnTimer = [plain, centred, wide](TObject*) {
    for (TTransparentArrow* a : {plain, centred, wide}) a->DoTick();
  };
  return owned;
}

std::unique_ptr<TForm> MakeListsForm() {
  auto owned = std::make_unique<TListsForm>();
  TListsForm* f = owned.get();
  f->SetCaption("Item lists, item box and tree view");
  f->SetBounds(40, 40, 520, 400);
  Caption(f, 12, 8, "Item list");
  auto* header = Place<THeaderControl>(f, 12, 26, 480, 20);
  // A header control aligns itself to the top of its parent by default, which overrides the bounds
  // given by Place. The alignment is taken off first and the bounds are set again after it.
  header->SetAlign(alNone);
  header->SetBounds(12, 26, 480, 20);
  header->Font()->SetSize(8);
  auto* list = Place<TListBox>(f, 12, 46, 480, 120);
  // The rows carry pictures and coloured text, which a standard list box cannot draw, so drawing
  // is left to its owner. The fixed height of 18 leaves room for the 14-pixel swatches.
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(18);
  // The cells' pictures are hidden images of the form, found by their hints.
  for (auto [hint, colour] : {std::pair{"ok", MakeColor(40, 160, 60)}, std::pair{"warn", MakeColor(220, 150, 0)}}) {
    TImage* swatch = Swatch(f, 14, 14, colour);
    // The picture needs the form as parent, not just as owner, to be among its controls; hiding it
    // keeps it from showing there itself.
    swatch->SetParent(f);
    swatch->SetVisible(false);
    swatch->SetHint(hint);
  }
  // The chain is wired before any row is added: the item list asks the image source, and the image
  // source searches this form.
  f->images.control = f;
  f->items.imageSource = &f->images;
  f->items.JoinVisualizators(list, header);
  f->items.SetColumns("Source;60;300|Status;40;200|Lines;40;120|Note;60;400", true);
  // The sections are reached by index, so this comes after SetColumns has defined the four
  // columns. The widths add up to the header's own: 3 * 110 + 150 = 480.
  for (int i = 0; i < 4; ++i) header->Sections()->Items(i)->SetWidth(i == 3 ? 150 : 110);
  // A row's cells are parted by semicolons in the order of the columns. In braces, the word before
  // the bar is the hint of a swatch above, so a hint renamed there must be renamed here. This row
  // ends in a semicolon, which leaves its note empty.
  f->items.AddItem("access", "access.log;{ok|Read};12408;");
  f->items.AddItem("backup", "access.log.1.gz;{ok|Read};98311;[Color#clGray]older");
  f->items.AddItem("remote", "ftp://example.com;{warn|[Color#clRed]Failed};0;time-out");
  f->items.AddItem("errors", "error_log;[Color#clBlue]Skipped;-;by name");

  Caption(f, 12, 176, "Item box");
  auto* box = new TVItemBox(f);
  box->SetBounds(12, 196, 320, 150);
  // Shares in which every text fits whole, a date with its time included.
  float* shares = box->FileBox()->fractions;
  // The four shares add up to 1, so enlarging one means taking the same from another.
  shares[0] = 0.3f;
  shares[1] = 0.1f;
  shares[2] = 0.17f;
  shares[3] = 0.43f;
  // A TDateTime counts days, with the time as a fraction of a day, so adding the two gives one
  // moment: 14:30 adds about 0.604 to the date.
  box->FileBox()->AddFile("access.log", "text", 12703744, TDateTime(2024, 3, 5) + TDateTime(14, 30, 0, 0));
  box->FileBox()->AddFile("access.log.1.gz", "gzip", 1536, TDateTime(2024, 3, 4) + TDateTime(23, 59, 0, 0));
  box->FileBox()->AddFile("error_log", "text", 100, TDateTime(2024, 3, 5) + TDateTime(8, 5, 0, 0));
  // The files are added to the inner file box first, then the list is reloaded, and a row is
  // picked last, when there are rows to pick from.
  box->ReloadItems();
  box->SetItemIndex(1);

  Caption(f, 344, 176, "Tree view");
  auto* tree = new TVTreeView(f);
  tree->SetBounds(344, 196, 156, 150);
  TTreeNode* logs = tree->Items()->AddChild(nullptr, "logs");
  tree->Items()->AddChild(logs, "access.log");
  tree->Items()->AddChild(logs, "access.log.1.gz");
  TTreeNode* reports = tree->Items()->AddChild(nullptr, "reports");
  tree->Items()->AddChild(reports, "report.html");
  tree->Items()->AddChild(reports, "charts");
  // False opens this node alone and not the levels below it. The reports node stays closed, so the
  // picture shows both looks.
  logs->Expand(false);
  return owned;
}

std::unique_ptr<TForm> MakeFlexPanelForm() {
  auto form = NewForm("Drag-to-scroll panel", 420, 330);
  TForm* f = form.get();
  Caption(f, 12, 8, "Drag with the left button, or turn the wheel");
  auto* box = Place<TScrollBox>(f, 12, 30, 380, 250);
  auto* panel = new TFlexPanel(box);
  panel->SetBounds(0, 0, 900, 700);
  // The ranges repeat the panel's size, 900 by 700, and must change with it; too small a range
  // would leave part of the panel out of reach in a box of 380 by 250.
  box->HorzScrollBar()->SetRange(900);
  box->VertScrollBar()->SetRange(700);
  panel->SetWallPaper(WallpaperTile(f, 48));
  panel->SetCaption("Caption in its box");
  panel->SelectionPen()->SetColor(MakeColor(200, 40, 40));
  panel->SelectionPen()->SetWidth(2);
  panel->FocusedPen()->SetColor(MakeColor(30, 60, 200));
  panel->FocusedPen()->SetStyle(psDot);
  panel->selections.Add(vRect<int>(60, 80, 180, 150));
  panel->selections.Add(vRect<int>(230, 40, 330, 200));
  // The focus frame lies 10 pixels outside the second selection on each side: 220, 30, 340, 210
  // around 230, 40, 330, 200. This keeps both outlines visible.
  panel->SetNewFocusRect(vRect<int>(220, 30, 340, 210));
  // The position is set after the range, since a scroll bar holds its position within the range it
  // has at that moment.
  box->HorzScrollBar()->SetPosition(30);
  return form;
}

std::unique_ptr<TForm> MakeEditorForm() {
  auto form = NewForm("Text editor", 480, 360);
  TForm* f = form.get();
  Caption(f, 12, 8, "C++ source");
  auto* code = Place<TVEdit>(f, 12, 28, 450, 190);
  code->Font()->SetName("Courier New");
  code->Font()->SetSize(10);
  code->Font()->SetColor(MakeColor(170, 255, 255));
  code->SetFoneColor(MakeColor(0, 0, 128));
  code->SetGuiterWidth(14);
  code->SetTabStop(true);
  // The colouring rules take the font and paper when the preset is applied.
  code->SetTuneType(vepCPP);
  code->Engine().LoadText(zvar("// Splits one line of an access log at its spaces.\r\n"
                               "struct Field { const char* from; int size; };\r\n"
                               "\r\n"
                               "int SplitLine(const char* line, Field* fields, int most) {\r\n"
                               "\tint n = 0;\r\n"
                               "\twhile (*line && n < most) {\r\n"
                               "\t\tconst char* end = line;\r\n"
                               "\t\twhile (*end && *end != ' ') ++end;\r\n"
                               "\t\tfields[n++] = Field{line, int(end - line)};\r\n"
                               "\t\tline = *end ? end + 1 : end;  // past the \"space\"\r\n"
                               "\t}\r\n"
                               "\treturn n;\r\n"
                               "}"),
                          false, false, true);
  // A selection over two lines and the cursor at its end, to start with.
  vEditEngine& e = code->Engine();
  e.SelectionStart = vPoint<int>(16, 6);
  e.SelectionEnd = vPoint<int>(21, 7);
  e.XPos = 21;
  e.YPos = 7;
  code->SetPopupedMenu(ClipboardMenu(f));

  Caption(f, 12, 228, "One line");
  auto* line = Place<TVEdit>(f, 12, 248, 450, 24);
  line->Font()->SetName("Tahoma");
  line->SetTabStop(true);
  line->SetTuneType(vepLINE);
  line->Engine().LoadText(zvar("www.example.com/logs/access.log"), false, true, true);
  line->SetPopupedMenu(ClipboardMenu(f));
  // The C++ editor takes the keyboard when the form is shown, not the single line below it.
  form->SetActiveControl(code);
  return form;
}

// The combo box deals with the preset files, while the memo holds the text being edited. Two
// handlers join them: one copies the memo's text into the bytes to save, the other puts loaded
// bytes back into the memo.
std::unique_ptr<TForm> MakePresetsForm() {
  auto form = NewForm("Presets", 360, 250);
  TForm* f = form.get();
  Caption(f, 12, 12, "Preset");
  auto* combo = Place<TVComboBox>(f, 12, 32, 200, 21);
  auto* save = Place<TSpeedButton>(f, 218, 32, 56, 21);
  save->SetCaption("Save");
  auto* remove = Place<TSpeedButton>(f, 278, 32, 56, 21);
  remove->SetCaption("Delete");
  Caption(f, 12, 64, "Text the preset holds");
  auto* memo = Place<TMemo>(f, 12, 84, 322, 120);

  // The presets live in a folder of their own under the temporary folder, so
  // trying them leaves nothing beside the program; a first run finds three.
  const AnsiString folder = GetTempDir() + "/orvanta-showcase-presets";
  // The samples are written just when the folder was absent and could be made. On later runs it
  // exists, so presets a person changed or deleted are not put back.
  if (!DirectoryExists(folder) && ForceDirectories(folder)) {
    const std::pair<const char*, const char*> samples[] = {
        {"Morning.txt", "Fetch the logs at six.\nReport to the team."},
        {"Weekly.txt", "Seven days, every folder.\nCharts as GIF."},
        {"Quiet.txt", "No mail.\nKeep the report on disk."}};
    // Binary mode writes the line ends as they stand. Each stream is a temporary that closes at
    // the end of its statement, so the files are complete before the combo box lists the folder.
    for (const auto& [name, text] : samples) std::ofstream(OsPath(folder + "/" + name), std::ios::binary) << text;
  }
  combo->FilesExtension = ".txt";
  combo->SetPresetFolder(folder);
  combo->SetSaveButton(save);
  combo->SetDeleteButton(remove);
  combo->OnReturnFileBodyToSave = [memo](TObject*, CHARARRAY& body) {
    const AnsiString text = memo->Text();
    // AnsiString counts its characters from 1, so the loop runs from 1 up to and including
    // Length(). No closing zero is added; an empty memo adds nothing.
    for (int i = 1; i <= text.Length(); ++i) body.Add(text[i]);
  };
  combo->OnLoadObjectBody = [memo](TObject*, CHARARRAY& body) {
    // The length comes from count, as the bytes have no closing zero. An array without data is
    // replaced by an empty text, because std::string must not be built from a null pointer.
    memo->SetText(AnsiString(std::string(body.data ? body.data : "", size_t(body.count))));
  };
  // The order matters: the folder and extension are set before the list is loaded, the list before
  // an item is picked, and the load handler before Change() acts on that pick.
  combo->ReloadItems();
  combo->SetItemIndex(0);
  combo->Change();
  return form;
}

std::unique_ptr<TForm> MakeGridForm() {
  auto form = NewForm("Grid", 560, 400);
  TForm* f = form.get();
  Caption(f, 12, 8, "Requests by day (column C is hidden; right click for the commands)");
  auto* grid = Place<TVGrid>(f, 12, 28, 510, 320);
  auto* horz = Place<TScrollBar>(f, 12, 350, 510, 16);
  auto* vert = Place<TScrollBar>(f, 524, 28, 16, 320);
  // A new kind turns the bar, so its bounds are set again afterwards.
  vert->SetKind(sbVertical);
  vert->SetBounds(524, 28, 16, 320);
  grid->SetScrollBarHorz(horz);
  grid->SetScrollBarVert(vert);
  grid->SetTabStop(true);
  grid->SetColCount(26);
  grid->SetRowCount(400);
  grid->SetFixedCols(1);
  grid->SetFixedRows(2);
  grid->SetDefaultCellW(64);
  grid->SetDefaultCellH(18);
  vCellEngine& s = *grid->Sheet();
  // Narrows column 0 alone, the one with the row numbers; the last two arguments are the first and
  // last column.
  s.ChangeColsWidth(32, 0, 0);
  for (int c = 1; c < 26; ++c) {
    // Column 1 is headed A and column 25 Y, as column 0 is taken by the row numbers. Below the
    // letters, odd columns are hits and even ones bytes.
    s.SetCellText(c, 0, zvar(AnsiString(char('A' + c - 1))));
    s.SetCellText(c, 1, zvar(c % 2 ? "hits" : "bytes"));
  }
  for (int r = 2; r < 400; ++r) {
    // Two header rows come first, so row 2 is numbered 1 and row 399 is numbered 398.
    s.SetCellText(0, r, zvar(AnsiString(std::to_string(r - 1).c_str())));
    // The figures are computed, not random, so each run shows the same sheet. Row 2, column 1
    // gives (262 + 17) % 997 = 279, and no figure exceeds 996.
    for (int c = 1; c < 26; ++c) s.SetCellText(c, r, zvar(AnsiString(std::to_string((r * 131 + c * 17) % 997).c_str())));
  }
  // Column 3 is the one headed C, which the caption names; the selection below runs across it,
  // from column 2 to column 5.
  s.ChangeColsHidden(true, 3, 3);
  s.Selections.SetSize(0);
  s.Selections.Add(vRect<int>(2, 4, 5, 9));
  // The cursor is put on the selection's top left cell, column 2 and row 4, and has to be moved
  // along with it.
  s.XPos = 2;
  s.YPos = 4;
  auto* menu = new TPopupMenu(f);
  const struct {
    const char* caption;
    int tag;
  } commands[] = {{"Copy", kGridCopyTag},   {"Cut", kGridCutTag},           {"Paste", kGridPasteTag},
                  {"Clear", kGridClearTag}, {"Copy formulas", kGridCopyFormulasTag}, {"Copy all", kGridCopyAllTag}};
  for (const auto& command : commands) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(command.caption);
    item->Tag = command.tag;
    menu->Items()->Add(item);
  }
  grid->SetPopupedMenu(menu);
  // This comes once the counts, cell sizes and hidden column are settled, so that the bars are
  // matched to the final sheet.
  grid->SyncScrollBars();
  form->SetActiveControl(grid);
  return form;
}

std::unique_ptr<TForm> MakeBookForm() {
  auto form = NewForm("Book", 560, 400);
  TForm* f = form.get();
  Caption(f, 12, 8, "A book: pick a sheet below, sort with the heads' buttons, type or press F2 to edit");
  auto* grid = Place<TVGrid>(f, 12, 28, 530, 300);
  auto* lister = Place<TVGrid>(f, 12, 332, 530, 24);
  grid->SetTabStop(true);
  // The call replaces the grid's sheets, so anything set on a sheet belongs after it, and a sheet
  // reference taken earlier must not be used. The second grid is filled as the list of sheets.
  FillSampleBook(*grid, lister);
  form->SetActiveControl(grid);
  return form;
}

// A form missing from this list is neither shown nor rendered. The order here is the order of the
// windows and of the printed paths. Names must differ, since each becomes a PNG file name and a
// repeated one would overwrite the earlier picture. All forms exist at once, and making the
// presets form may also write its sample files.
std::vector<NamedForm> MakeAllForms() {
  std::vector<NamedForm> forms;
  forms.push_back({"standard_controls", MakeStandardControlsForm()});
  forms.push_back({"knobs", MakeKnobsForm()});
  forms.push_back({"arrows", MakeArrowsForm()});
  forms.push_back({"lists", MakeListsForm()});
  forms.push_back({"flex_panel", MakeFlexPanelForm()});
  forms.push_back({"grid", MakeGridForm()});
  forms.push_back({"book", MakeBookForm()});
  forms.push_back({"editor", MakeEditorForm()});
  forms.push_back({"presets", MakePresetsForm()});
  return forms;
}

}  // namespace showcase
