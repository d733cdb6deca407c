/*
 * Turns a kitlet's tab lines into modules, shows the visible ones as tabs and opens a module's
 * page when its tab becomes current. TTabModuleList owns the modules for the life of the frame,
 * and each tab holds the address of its module, which ModuleOfTab looks up again in the list. A
 * change of the current tab arrives in TabControl1Change, which shows the page, sets the left
 * panel and stores the module's ID. Code that adds or marks tabs without wanting a page blocks the
 * bar's signals, so showing the page is then a separate step. Colour and tab size are worked out
 * in Build and handed to the self-painted bar by ApplyStyle.
 */
#include "shell/frames/frame_tabs.h"

#include "appcore/global_objects.h"
#include "widgets/class_registry.h"
#include "widgets/main_form_instance.h"
#include "widgets/procedure.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Tabs that join the page under them: the selected tab has the page's colour,
// an accent bar along its top and no line below it, so it opens into the
// page; the other tabs stand on the bar's base line. Every tab has the same
// height and its text the same baseline, the selected one only bolder.
class TxTabBar : public QTabBar
{
public:
    // Hover makes Qt repaint the bar when the mouse enters or leaves, which paintEvent needs
    // because it looks up the hovered tab itself.
    explicit TxTabBar(QWidget* AParent) : QTabBar(AParent) { setAttribute(Qt::WA_Hover); }

    QColor FHotColor{255, 175, 96};
    QSize FTabSize{80, 24};
    static constexpr int Gap = 2;     // between neighbouring tabs
    static constexpr int Padding = 8; // beside the text

protected:
    // Measures each tab in bold, selected or not, so that selecting one does not change its width.
    // With the default size, a text 100 wide gives 100 + 16 + 2 = 118, and a short one gives 80 +
    // 2 = 82. The height is 25 unless the font needs more.
    QSize tabSizeHint(int AIndex) const override
    {
        QFont bold = font();
        bold.setBold(true);
        const int text = QFontMetrics(bold).horizontalAdvance(tabText(AIndex)) + 2 * Padding;
        const int height = qMax(FTabSize.height(), QFontMetrics(bold).height() + 6);
        return QSize(qMax(FTabSize.width(), text) + Gap, height + 1); // + the base line
    }
    // Equal to the normal hint, so that tabs are not squeezed below their text when the bar is
    // narrow.
    QSize minimumTabSizeHint(int AIndex) const override { return tabSizeHint(AIndex); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor line(0x9a, 0x9a, 0x9a);
        const QColor page = palette().color(QPalette::Window);
        const QColor idle = page.darker(108);
        const int base = height() - 1;
        p.setPen(line);
        // Drawn before the tabs, because the selected one paints over its part of the line.
        p.drawLine(0, base, width() - 1, base);
        const int current = currentIndex();
        const int hovered = underMouse() ? tabAt(mapFromGlobal(QCursor::pos())) : -1;
        for (int i = 0; i < count(); ++i) {
            // Leaves the space between tabs free on the right: a tab 82 wide is drawn 79 wide.
            const QRect r = tabRect(i).adjusted(0, 0, -Gap - 1, 0);
            const bool selected = i == current;
            // An idle tab ends just above the base line and the selected one covers it. In a bar
            // 25 high base is 24, so they are 24 and 25 high.
            const QRect body(r.left(), r.top(), r.width(), base - r.top() + (selected ? 1 : 0));
            QPainterPath outline;
            // The path runs up the left side, over the top and down the right, and stays open at
            // the bottom. Filling closes it by itself, but drawing the outline leaves no line
            // along the lower edge.
            outline.moveTo(body.left(), body.bottom() + 1);
            outline.lineTo(body.left(), body.top() + 3);
            outline.quadTo(body.left(), body.top(), body.left() + 3, body.top());
            outline.lineTo(body.right() - 3, body.top());
            outline.quadTo(body.right(), body.top(), body.right(), body.top() + 3);
            outline.lineTo(body.right(), body.bottom() + 1);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.fillPath(outline, selected ? page : (i == hovered ? FHotColor.lighter(130) : idle));
            if (selected) { // the accent along the top, inside the outline
                // Without antialiasing the 2-pixel bar keeps sharp edges.
                p.setRenderHint(QPainter::Antialiasing, false);
                p.fillRect(QRect(body.left() + 1, body.top() + 1, body.width() - 2, 2), FHotColor);
                p.setRenderHint(QPainter::Antialiasing, true);
            }
            p.setPen(line);
            p.drawPath(outline);
            p.setRenderHint(QPainter::Antialiasing, false);
            if (selected) { // open into the page: no base line under the tab
                p.setPen(page);
                // Stops one pixel short at each side so that the outline's two vertical lines
                // survive.
                p.drawLine(body.left() + 1, base, body.right() - 1, base);
            }
            QFont f = font();
            f.setBold(selected);
            p.setFont(f);
            p.setPen(palette().color(QPalette::WindowText));
            // Placed by the base line and not by body, whose height depends on the selection, so
            // the text does not move when a tab is selected.
            p.drawText(QRect(r.left(), r.top() + 1, r.width(), base - r.top() - 1), Qt::AlignCenter,
                       tabText(i));
        }
    }
};

const char* const HomeFormClass = "TFormHome";
const char* const AboutFormClass = "TFormAbout";

// Makes a module that has no tab line of its own. Double-click closing is allowed here for the
// home page too; what keeps that tab is its position 0, checked in TabControl1DblClick.
std::unique_ptr<TTabModule> FixedModule(int AID, const QString& ACaption, const char* AClass)
{
    auto m = std::make_unique<TTabModule>();
    m->ModuleID = AID;
    m->TabCaption = ACaption;
    m->ChildFormClass = TClassRegistry::FindClass(QLatin1String(AClass));
    m->Visible = true;
    m->AllowCloseDblClick = true;
    m->LeftPanelVisible = false;
    return m;
}

} // namespace

// ---- modules ---------------------------------------------------------------

TTabModule* TTabModuleList::Add(std::unique_ptr<TTabModule> AModule)
{
    // The list takes ownership. Each module is a separate heap object, so the returned pointer
    // stays valid when the vector grows.
    FItems.push_back(std::move(AModule));
    return FItems.back().get();
}

TTabModule* TTabModuleList::Find_ByModuleID(int AModuleID) const
{
    // When two lines share an ID, the earlier one is found.
    for (const auto& m : FItems)
        if (m->ModuleID == AModuleID)
            return m.get();
    return nullptr;
}

// Reads ID, caption and form class by position, then name=value pairs in any order.
// "1,数字求和,FormSum1,LeftPanelVisible=1," gives module 1 with the left panel on; the empty piece
// after the last comma has no "=" and is skipped.
std::unique_ptr<TTabModule> TTabModuleList::ParseTabLine(const QString& ALine)
{
    const QStringList items = ALine.trimmed().split(QLatin1Char(','));
    if (items.size() < 3)
        return nullptr;
    bool ok = false;
    int id = items.at(0).trimmed().toInt(&ok);
    // A text that is no number becomes 0 and is turned away with the other IDs below 1.
    if (!ok)
        id = 0;
    const QString caption = items.at(1);
    const QString className = items.at(2);
    if (id <= 0 || caption.isEmpty() || className.size() < 5)
        return nullptr;
    const QMetaObject* cls = TClassRegistry::FindClassOrT(className);
    if (cls == nullptr)
        return nullptr;
    auto m = std::make_unique<TTabModule>();
    m->ModuleID = id;
    m->TabCaption = caption;
    m->ChildFormClass = cls;
    m->Visible = true;
    m->LeftPanelVisible = false;
    for (qsizetype i = 3; i < items.size(); ++i) {
        const QString item = items.at(i);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        if (value != QLatin1String("1") && value != QLatin1String("0"))
            continue; // any other value leaves the default
        if (name.compare(QLatin1String("Visible"), Qt::CaseInsensitive) == 0)
            m->Visible = value == QLatin1String("1");
        else if (name.compare(QLatin1String("LeftPanelVisible"), Qt::CaseInsensitive) == 0)
            m->LeftPanelVisible = value == QLatin1String("1");
    }
    m->AllowCloseDblClick = m->Visible;
    return m;
}

void TTabModuleList::BuildFromTabStrings(const QStringList& ATabStrings)
{
    // The test is on the list and not its content, so a list of blank lines still gets the home
    // page.
    if (ATabStrings.isEmpty())
        return; // a kitlet without tabs has not even the home page
    // Added first so that home becomes tab 0, which the first-business-tab and double-click code
    // count on.
    Add(FixedModule(801, QStringLiteral("首页"), HomeFormClass));
    for (const QString& line : ATabStrings) {
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (t.compare(QLatin1String("About"), Qt::CaseInsensitive) == 0) {
            Add(FixedModule(809, QStringLiteral("关于"), AboutFormClass));
            continue;
        }
        // A line that does not parse is left out, and the lines after it are still read.
        if (auto m = ParseTabLine(t))
            Add(std::move(m));
    }
}

// ---- colour ----------------------------------------------------------------

QColor TxTabColor::ColorOfTabColor(const QString& ATabColor)
{
    // Keys are in lower case to match the lookup below. Values have blue in the high byte and red
    // in the low one, so clred is 0x0000FF.
    static const QHash<QString, quint32> named{
        {"clblack", 0x000000},  {"clmaroon", 0x000080},     {"clgreen", 0x008000},
        {"clolive", 0x008080},  {"clnavy", 0x800000},       {"clpurple", 0x800080},
        {"clteal", 0x808000},   {"clgray", 0x808080},       {"clsilver", 0xC0C0C0},
        {"clred", 0x0000FF},    {"cllime", 0x00FF00},       {"clyellow", 0x00FFFF},
        {"clblue", 0xFF0000},   {"clfuchsia", 0xFF00FF},    {"claqua", 0xFFFF00},
        {"clwhite", 0xFFFFFF},  {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xF0CAA6},
        {"clcream", 0xF0FBFF},  {"clmedgray", 0xA4A0A0},    {"clltgray", 0xC0C0C0},
        {"cldkgray", 0x808080},
    };
    const quint32 fallback = 0x0060AFFF;
    QString s = ATabColor;
    s.remove(QLatin1Char('$'));
    quint32 bgr = 0;
    if (!s.isEmpty()) {
        // Hex text cannot be mistaken for a name here, since "l" is no hex digit.
        if (s.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
            bgr = named.value(s.toLower(), 0);
        } else {
            bool ok = false;
            bgr = s.toUInt(&ok, 16);
            if (!ok)
                bgr = 0;
        }
    }
    // 0 stands for "no usable colour", so clBlack ends up as the fallback as well.
    if (bgr == 0)
        bgr = fallback;
    // Takes the bytes apart from the low end: 0x0060AFFF gives red 255, green 175, blue 96. The
    // top byte is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// ---- the frame ---------------------------------------------------------------

TFrameTabs::TFrameTabs(QWidget* AParent)
    : TFrameTabs(AParent, CurrentKitletConfig ? CurrentKitletConfig->FTabStrings : QStringList(),
                 CurrentKitletConfig ? CurrentKitletConfig->TabColor : QString())
{
}

TFrameTabs::TFrameTabs(QWidget* AParent, const QStringList& ATabStrings, const QString& ATabColor)
    : QFrame(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 0, 0); // the tabs stand on the panel's bottom edge
    layout->setSpacing(0);
    // ApplyStyle casts this bar back to TxTabBar without a check, so it has to be created as one.
    TabControl1 = new TxTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setAccessibleName(QStringLiteral("页面"));
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->setUsesScrollButtons(false);
    // DeleteActiveTab relies on this to land on the tab to the left.
    TabControl1->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    // Clicking a tab does not take the keyboard focus from the page.
    TabControl1->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(TabControl1);
    Build(ATabStrings, ATabColor);
    connect(TabControl1, &QTabBar::currentChanged, this, &TFrameTabs::TabControl1Change);
    connect(TabControl1, &QTabBar::tabBarDoubleClicked, this, &TFrameTabs::TabControl1DblClick);
}

// Below 120 the size stays at 80 x 24. From there it grows with the density less 8: 120 gives a
// factor of 112 / 96 and 93 x 28, 144 gives 136 / 96 and 113 x 34.
QSize TFrameTabs::TabSizeForDpi(double ADpi)
{
    if (ADpi < 120)
        return QSize(80, 24);
    const double f = (ADpi - 8) / 96.0;
    return QSize(int(std::lround(80 * f)), int(std::lround(24 * f)));
}

void TFrameTabs::Build(const QStringList& ATabStrings, const QString& ATabColor)
{
    if (const QScreen* s = screen())
        FTabSize = TabSizeForDpi(s->logicalDotsPerInch());
    FModuleList.BuildFromTabStrings(ATabStrings);
    // The first tab added becomes current by itself. With signals blocked no page opens for it, so
    // after building a tab can be current while its page has not been shown.
    const QSignalBlocker block(TabControl1);
    for (int i = 0; i < FModuleList.Count(); ++i) {
        const TTabModule* m = FModuleList.Items(i);
        // A hidden module stays in the list, where AddOneTab can find it later.
        if (!m->Visible)
            continue;
        const int at = TabControl1->addTab(m->TabCaption.trimmed());
        SetTabModule(at, m);
    }
    FHotTrackColor = TxTabColor::ColorOfTabColor(ATabColor);
    ApplyStyle();
}

void TFrameTabs::ApplyStyle()
{
    auto* bar = static_cast<TxTabBar*>(TabControl1);
    bar->FHotColor = FHotTrackColor;
    bar->FTabSize = FTabSize;
    bar->update();
}

// A tab carries its module itself, not its ID: two lines may share an ID.
void TFrameTabs::SetTabModule(int AIndex, const TTabModule* AModule)
{
    TabControl1->setTabData(AIndex, QVariant::fromValue(quintptr(AModule)));
}

// Compares the stored number with the addresses in the list instead of casting it back, so a tab
// without matching data gives nullptr and not a stray pointer.
TTabModule* TFrameTabs::ModuleOfTab(int AIndex) const
{
    if (AIndex < 0 || AIndex >= TabControl1->count())
        return nullptr;
    const quintptr p = TabControl1->tabData(AIndex).value<quintptr>();
    for (int i = 0; i < FModuleList.Count(); ++i)
        if (quintptr(FModuleList.Items(i)) == p)
            return FModuleList.Items(i);
    return nullptr;
}

int TFrameTabs::GetTabCount() const
{
    return TabControl1->count();
}

int TFrameTabs::GetActiveTabModuleID() const
{
    const TTabModule* m = ModuleOfTab(TabControl1->currentIndex());
    // 0 means no tab is current; it cannot be mistaken for a module from a tab line, whose ID is
    // above 0.
    return m ? m->ModuleID : 0;
}

int TFrameTabs::GetTabIndex_ByModuleID(int AModuleID) const
{
    for (int i = 0; i < TabControl1->count(); ++i)
        if (const TTabModule* m = ModuleOfTab(i); m && m->ModuleID == AModuleID)
            return i;
    return -1;
}

bool TFrameTabs::IsExistModuleID(int AModuleID) const
{
    return GetTabIndex_ByModuleID(AModuleID) >= 0;
}

// Finds the first tab with a higher ID, the place before which a new tab would go, or -1 if there
// is none.
int TFrameTabs::GetTabIndex_ByInsertedModuleID(int AModuleID) const
{
    for (int i = 0; i < TabControl1->count(); ++i)
        if (const TTabModule* m = ModuleOfTab(i); m && m->ModuleID > AModuleID)
            return i;
    return -1;
}

int TFrameTabs::AddOneTab(int AModuleID)
{
    const TTabModule* m = FModuleList.Find_ByModuleID(AModuleID);
    if (m == nullptr || IsExistModuleID(AModuleID))
        return -1;
    const int before = GetTabIndex_ByInsertedModuleID(AModuleID);
    // Adding the tab shows no page; SetActiveTabModuleID selects it afterwards.
    const QSignalBlocker block(TabControl1);
    int at = 0;
    // With tabs 801 and 809, module 805 goes in at 1. Both -1 and 0 lead to the end of the bar, so
    // nothing is put in front of the first tab.
    if (before > 0)
        at = TabControl1->insertTab(before, m->TabCaption.trimmed());
    else
        at = TabControl1->addTab(m->TabCaption.trimmed());
    SetTabModule(at, m);
    return at;
}

void TFrameTabs::SetActiveTabModuleID(int AModuleID)
{
    // The result is not used, because -1 also means that the tab is already there. The lookup
    // below tells the two cases apart.
    AddOneTab(AModuleID);
    const int index = GetTabIndex_ByModuleID(AModuleID);
    if (index < 0)
        return;
    // Selecting the tab that is already current still shows its page.
    if (index == TabControl1->currentIndex())
        TabControl1Change();
    else
        TabControl1->setCurrentIndex(index);
}

void TFrameTabs::SetActiveTabModuleID_FirstBusinessTab()
{
    if (TabControl1->count() < 2)
        return;
    // Tab 1 follows the home tab. If it is already current, setCurrentIndex would emit nothing, so
    // the slot is called directly.
    if (TabControl1->currentIndex() == 1)
        TabControl1Change();
    else
        TabControl1->setCurrentIndex(1);
}

void TFrameTabs::PreselectTab(int AModuleID)
{
    const int index = GetTabIndex_ByModuleID(AModuleID);
    if (index < 0)
        return;
    {
        // Blocked inside its own scope, so the bar emits again once the tab is marked.
        // LastModuleID stays as it was, because TabControl1Change does not run.
        const QSignalBlocker quiet(TabControl1);
        TabControl1->setCurrentIndex(index);
    }
    // The index was found through ModuleOfTab, so the module is not null here.
    if (MainFormInstance)
        MainFormInstance->SetLeftPanelVisible(ModuleOfTab(index)->LeftPanelVisible);
}

void TFrameTabs::DeleteActiveTab()
{
    const int index = TabControl1->currentIndex();
    if (index < 0)
        return;
    // Removing the current tab selects the one to its left, which shows its page.
    TabControl1->removeTab(index);
}

void TFrameTabs::SelectNeighbourTab(int AStep)
{
    const int count = TabControl1->count();
    if (count < 2)
        return;
    const int at = qMax(TabControl1->currentIndex(), 0);
    // In C++ the remainder of a negative number is negative, hence the added count. With 4 tabs,
    // one step left from 0 gives -1, then 3; one step right from 3 gives 0.
    TabControl1->setCurrentIndex(((at + AStep) % count + count) % count);
}

// Also called directly when the wanted tab is already current. A module without a form class opens
// no page but still sets the left panel and the last module.
void TFrameTabs::TabControl1Change()
{
    const TTabModule* m = ModuleOfTab(TabControl1->currentIndex());
    if (m == nullptr)
        return;
    if (m->ChildFormClass)
        TProcedure::ShowMdiChildForm(m->ChildFormClass);
    if (MainFormInstance)
        MainFormInstance->SetLeftPanelVisible(m->LeftPanelVisible);
    if (Options)
        Options->Main->LastModuleID = m->ModuleID;
}

void TFrameTabs::TabControl1DblClick(int AIndex)
{
    const int index = TabControl1->currentIndex();
    // AIndex is the tab under the mouse, or -1 beside the tabs, which never equals the index here.
    if (index <= 0 || AIndex != index)
        return; // the home tab stays; only the selected tab closes
    const TTabModule* m = ModuleOfTab(index);
    if (m == nullptr || !m->AllowCloseDblClick)
        return;
    QWidget* top = window();
    // Painting is held back while the page closes and the tab to the left brings up its own, so
    // the steps between are not seen.
    top->setUpdatesEnabled(false);
    // The page of this tab, not whichever page the host happens to show.
    if (QWidget* form = TProcedure::FindMdiChildForm(m->ChildFormClass))
        form->close(); // the page frees itself
    // Comes after the page is closed, because removing the tab makes its neighbour current and
    // runs TabControl1Change for that one.
    DeleteActiveTab();
    top->setUpdatesEnabled(true);
}
