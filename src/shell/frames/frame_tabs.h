#pragma once
// The tab bar above the pages. Its modules come from the kitlet's "Tabs"
// lines ("1,数字求和,FormSum1,LeftPanelVisible=1,"), preceded by the home page
// 801 whenever there is at least one line; "About" adds the about page 809.
// Selecting a tab shows its page form, sets the left panel and remembers the
// module in Options.Main.LastModuleID. A double click closes the selected tab
// and its page, except the home tab. Pages are chosen only through the tab
// bar, so the selected tab is always the page the user types into.

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QMetaObject;
class QTabBar;

class TTabModule
{
public:
    int ModuleID = 0;
    QString TabCaption;
    const QMetaObject* ChildFormClass = nullptr;
    bool Visible = true;
    bool LeftPanelVisible = false;
    bool AllowCloseDblClick = true;
};

class TTabModuleList
{
public:
    TTabModule* Add(std::unique_ptr<TTabModule> AModule);
    TTabModule* Find_ByModuleID(int AModuleID) const;
    int Count() const { return int(FItems.size()); }
    TTabModule* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }

    // Builds the modules of a kitlet from its Tabs lines.
    void BuildFromTabStrings(const QStringList& ATabStrings);
    // One parsed line; nullptr when the line is invalid or its form unknown.
    static std::unique_ptr<TTabModule> ParseTabLine(const QString& ALine);

private:
    std::vector<std::unique_ptr<TTabModule>> FItems;
};

class TxTabColor
{
public:
    // "$00RRGGBB"-style BGR hex or a colour constant name ("clSilver"); the
    // orange $0060AFFF when empty, unknown or 0.
    static QColor ColorOfTabColor(const QString& ATabColor);
};

class TFrameTabs : public QFrame
{
    Q_OBJECT
public:
    // ATabStrings and ATabColor come from the running kitlet's configuration.
    TFrameTabs(QWidget* AParent, const QStringList& ATabStrings, const QString& ATabColor);
    explicit TFrameTabs(QWidget* AParent);

    QTabBar* TabControl1;
    TTabModuleList FModuleList;

    int GetTabCount() const;
    int GetActiveTabModuleID() const;
    int GetTabIndex_ByModuleID(int AModuleID) const;
    bool IsExistModuleID(int AModuleID) const;
    int GetTabIndex_ByInsertedModuleID(int AModuleID) const;
    // The new tab's index, or -1 when it exists already or the module is unknown.
    int AddOneTab(int AModuleID);
    void SetActiveTabModuleID(int AModuleID);
    void SetActiveTabModuleID_FirstBusinessTab();
    // Marks the module's tab as selected without showing its page, and sets
    // the left panel for it; selecting it later shows the page.
    void PreselectTab(int AModuleID);
    void DeleteActiveTab();
    // Selects the tab AStep places to the right (left when negative), going
    // round at either end; this is what Ctrl+Tab and Ctrl+Shift+Tab do.
    void SelectNeighbourTab(int AStep);
    TTabModule* ModuleOfTab(int AIndex) const;

    QSize TabSize() const { return FTabSize; }
    // Width and height of a tab at that many pixels per inch.
    static QSize TabSizeForDpi(double ADpi);

public slots:
    void TabControl1Change();
    void TabControl1DblClick(int AIndex);

private:
    void Build(const QStringList& ATabStrings, const QString& ATabColor);
    void SetTabModule(int AIndex, const TTabModule* AModule);
    void ApplyStyle();
    QColor FHotTrackColor;
    QSize FTabSize{80, 24};
};
