/*
 * Turns a kitlet's tab lines into modules and a tab bar, and shows the page of the selected tab.
 * FModuleList owns the modules; a tab carries just a module's address, which ModuleOfTab looks up
 * in the list. Closing a tab leaves its module there, so AddOneTab can bring the tab back. A
 * change of selection ends in TabControl1Change, which shows the page, sets the left panel and
 * records the module ID in Options. The bar sends no signal when the current tab is selected
 * again, so some setters call that method directly.
 */
#include "shell/frame_tabs.h"

#include "shell/class_registry.h"
#include "shell/global_objects.h"
#include "shell/main_form_instance.h"
#include "shell/procedure.h"

#include <QHash>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The page classes are looked up by name in the registry, which spares this file their headers.
const char* const HomeFormClass = "TFormHome";
const char* const AboutFormClass = "TFormAbout";

std::unique_ptr<TTabModule> FixedModule(int AID, const QString& ACaption, const char* AClass)
{
    auto m = std::make_unique<TTabModule>();
    m->ModuleID = AID;
    m->TabCaption = ACaption;
    m->ChildFormClass = TClassRegistry::FindClass(QLatin1String(AClass));
    m->Visible = true;
    // Set for the home page too; what keeps that tab open is the index check in
    // TabControl1DblClick.
    m->AllowCloseDblClick = true;
    m->LeftPanelVisible = false;
    return m;
}

} // namespace

// ---- modules ---------------------------------------------------------------

TTabModule* TTabModuleList::Add(std::unique_ptr<TTabModule> AModule)
{
    // The list takes ownership; the pointer returned stays good while the module is in the list.
    FItems.push_back(std::move(AModule));
    return FItems.back().get();
}

TTabModule* TTabModuleList::Find_ByModuleID(int AModuleID) const
{
    for (const auto& m : FItems)
        if (m->ModuleID == AModuleID)
            return m.get();
    return nullptr;
}

// Reads "ID,caption,class" and optional name=value items. "805,Sum,TFormSum1,LeftPanelVisible=1"
// gives module 805 with the left panel shown. Returns null for fewer than three items, an ID that
// is not a positive number, an empty caption, a class name under five characters or a class that
// is not found; BuildFromTabStrings then skips the line.
std::unique_ptr<TTabModule> TTabModuleList::ParseTabLine(const QString& ALine)
{
    const QStringList items = ALine.trimmed().split(QLatin1Char(','));
    if (items.size() < 3)
        return nullptr;
    bool ok = false;
    int id = items.at(0).trimmed().toInt(&ok);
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
    // A module with Visible=0 gets no tab at the start; if AddOneTab adds one later, a double
    // click does not close it.
    m->AllowCloseDblClick = m->Visible;
    return m;
}

void TTabModuleList::BuildFromTabStrings(const QStringList& ATabStrings)
{
    if (ATabStrings.isEmpty())
        return; // a kitlet without tabs has not even the home page
    // Home goes in first and so takes tab 0, which the closing and first-business-tab code relies
    // on. The other modules keep the order of their lines.
    Add(FixedModule(801, QStringLiteral("首页"), HomeFormClass));
    for (const QString& line : ATabStrings) {
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (t.compare(QLatin1String("About"), Qt::CaseInsensitive) == 0) {
            Add(FixedModule(809, QStringLiteral("关于"), AboutFormClass));
            continue;
        }
        if (auto m = ParseTabLine(t))
            Add(std::move(m));
    }
}

// ---- colour ----------------------------------------------------------------

QColor TxTabColor::ColorOfTabColor(const QString& ATabColor)
{
    // Keys are lower case to match the toLower below, and values are 0xBBGGRR, with red in the
    // lowest byte.
    static const QHash<QString, quint32> named{
        {"clblack", 0x000000},  {"clmaroon", 0x000080},    {"clgreen", 0x008000},
        {"clolive", 0x008080},  {"clnavy", 0x800000},      {"clpurple", 0x800080},
        {"clteal", 0x808000},   {"clgray", 0x808080},      {"clsilver", 0xC0C0C0},
        {"clred", 0x0000FF},    {"cllime", 0x00FF00},      {"clyellow", 0x00FFFF},
        {"clblue", 0xFF0000},   {"clfuchsia", 0xFF00FF},   {"claqua", 0xFFFF00},
        {"clwhite", 0xFFFFFF},  {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xF0CAA6},
        {"clcream", 0xF0FBFF},  {"clmedgray", 0xA4A0A0},   {"clltgray", 0xC0C0C0},
        {"cldkgray", 0x808080},
    };
    const quint32 fallback = 0x0060AFFF;
    QString s = ATabColor;
    s.remove(QLatin1Char('$'));
    quint32 bgr = 0;
    if (!s.isEmpty()) {
        if (s.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
            bgr = named.value(s.toLower(), 0);
        } else {
            bool ok = false;
            bgr = s.toUInt(&ok, 16);
            if (!ok)
                bgr = 0;
        }
    }
    // Zero stands for "no colour": an empty text, an unknown name, bad hex digits and black itself
    // all end in the fallback, RGB 255, 175, 96.
    if (bgr == 0)
        bgr = fallback;
    // Swaps the byte order: clSkyBlue, 0xF0CAA6, becomes red 0xA6, green 0xCA, blue 0xF0. Bits
    // above the lowest 24 are dropped.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// ---- the frame ---------------------------------------------------------------

TFrameTabs::TFrameTabs(QWidget* AParent)
    : TFrameTabs(AParent,
                 CurrentKitletConfig ? CurrentKitletConfig->FTabStrings : QStringList(),
                 CurrentKitletConfig ? CurrentKitletConfig->TabColor : QString())
{
}

// The other constructor passes in the lines and colour of CurrentKitletConfig, or empty ones
// without a configuration, which gives a bar with no tabs. The signals are connected after Build,
// so building opens no page; a tab has to be selected afterwards for that.
TFrameTabs::TFrameTabs(QWidget* AParent, const QStringList& ATabStrings,
                       const QString& ATabColor)
    : QFrame(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 0, 0);
    layout->setSpacing(0);
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->setDocumentMode(true);
    TabControl1->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    TabControl1->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(TabControl1);
    Build(ATabStrings, ATabColor);
    connect(TabControl1, &QTabBar::currentChanged, this, &TFrameTabs::TabControl1Change);
    connect(TabControl1, &QTabBar::tabBarDoubleClicked, this, &TFrameTabs::TabControl1DblClick);
}

// Below 120 dpi the size is fixed; from there it grows with (dpi - 8) / 96. At 144 dpi the factor
// is 136 / 96 = 1.417, which gives 113 by 34.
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
    // The first tab added becomes current at once, before SetTabModule has given it a module.
    const QSignalBlocker block(TabControl1);
    for (int i = 0; i < FModuleList.Count(); ++i) {
        const TTabModule* m = FModuleList.Items(i);
        if (!m->Visible)
            continue;
        const int at = TabControl1->addTab(m->TabCaption.trimmed());
        SetTabModule(at, m);
    }
    FHotTrackColor = TxTabColor::ColorOfTabColor(ATabColor);
    ApplyStyle();
}

// Needs FTabSize and FHotTrackColor, so Build calls it last. The 14 taken off the width is the
// padding (2 x 6) and the side borders (2 x 1), which the style adds outside min-width: 80 becomes
// 66.
void TFrameTabs::ApplyStyle()
{
    const QString hot = FHotTrackColor.name();
    TabControl1->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-width: %1px; height: %2px; padding: 0 6px;"
                       " margin-right: 2px; border: 1px solid #9a9a9a; border-bottom: none;"
                       " border-top-left-radius: 3px; border-top-right-radius: 3px;"
                       " background: #ececec; }"
                       "QTabBar::tab:selected { font-weight: bold; background: #ffffff;"
                       " border-top: 3px solid %3; }"
                       "QTabBar::tab:hover:!selected { background: %3; }")
            .arg(FTabSize.width() - 14)
            .arg(FTabSize.height())
            .arg(hot));
}

// A tab carries its module itself, not its ID: two lines may share an ID.
void TFrameTabs::SetTabModule(int AIndex, const TTabModule* AModule)
{
    TabControl1->setTabData(AIndex, QVariant::fromValue(quintptr(AModule)));
}

// Compares addresses and dereferences none taken from the tab, so a tab without data, like an
// index out of range, gives null.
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

// Returns 0 without a current module; ParseTabLine refuses IDs below 1, so 0 is never the ID of a
// module from a tab line.
int TFrameTabs::GetAcitveTabModuleID() const
{
    const TTabModule* m = ModuleOfTab(TabControl1->currentIndex());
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

// Finds the first tab with a larger ID, before which a new tab belongs; -1 means there is none.
int TFrameTabs::GetTabIndex_ByInsertedModuleID(int AModuleID) const
{
    for (int i = 0; i < TabControl1->count(); ++i)
        if (const TTabModule* m = ModuleOfTab(i); m && m->ModuleID > AModuleID)
            return i;
    return -1;
}

// Adds a tab for a listed module without selecting it. Returns its index, or -1 when the ID is
// unknown or already has a tab.
int TFrameTabs::AddOneTab(int AModuleID)
{
    const TTabModule* m = FModuleList.Find_ByModuleID(AModuleID);
    if (m == nullptr || IsExistModuleID(AModuleID))
        return -1;
    const int before = GetTabIndex_ByInsertedModuleID(AModuleID);
    // Keeps a tab added to an empty bar, which becomes current at once, from showing its page
    // here; SetAcitveTabModuleID does that itself.
    const QSignalBlocker block(TabControl1);
    int at = 0;
    // With tabs 801, 802 and 809, module 805 goes in at index 2. Module 5 would belong before 801,
    // at index 0, but is appended, so nothing gets in front of the home tab.
    if (before > 0)
        at = TabControl1->insertTab(before, m->TabCaption.trimmed());
    else
        at = TabControl1->addTab(m->TabCaption.trimmed());
    SetTabModule(at, m);
    return at;
}

// Brings back a closed or hidden module's tab if need be, then selects it. The result of AddOneTab
// is ignored because -1 also means the tab is already there; the lookup after it settles both
// cases.
void TFrameTabs::SetAcitveTabModuleID(int AModuleID)
{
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

// Tab 0 is the home page, so the first business tab is at index 1; with fewer than two tabs
// nothing happens.
void TFrameTabs::SetActiveTabModuleID_FirstBusinessTab()
{
    if (TabControl1->count() < 2)
        return;
    if (TabControl1->currentIndex() == 1)
        TabControl1Change();
    else
        TabControl1->setCurrentIndex(1);
}

// Removes the tab alone: the page must be closed by the caller, as TabControl1DblClick does, and
// the module stays in the list.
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
    // Wraps round at both ends. The second modulo is needed because % keeps the sign in C++: from
    // tab 0 of 4 with step -1, -1 % 4 is -1, and (-1 + 4) % 4 is 3.
    TabControl1->setCurrentIndex(((at + AStep) % count + count) % count);
}

// Reads the current tab from the bar instead of taking an index, so setters can call it as well as
// the signal. It does nothing when no tab is current. A module without a form class still sets the
// left panel and the remembered ID.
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
    // The signal gives -1 for a double click beside the tabs, which this check turns away as well.
    if (index <= 0 || AIndex != index)
        return; // the home tab stays; only the selected tab closes
    const TTabModule* m = ModuleOfTab(index);
    if (m == nullptr || !m->AllowCloseDblClick)
        return;
    QWidget* top = window();
    // Holds back painting so that the gap between closing this page and showing the neighbour's
    // does not flicker. Each path from here on must reach the call that turns updates back on.
    top->setUpdatesEnabled(false);
    // The page of this tab, not whichever page the host happens to show.
    if (QWidget* form = TProcedure::FindMdiChildForm(m->ChildFormClass))
        form->close(); // the page frees itself
    // Comes after the page is closed, as it makes the left neighbour current and thereby shows
    // that tab's page.
    DeleteActiveTab();
    top->setUpdatesEnabled(true);
}
