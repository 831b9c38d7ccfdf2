#include "screens/shell/TestPageOneViewController.h"

#include "commonview/RootScreen.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayListViewHD.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

// 100 empty rows of 50 points.
class TestPageOneViewController::Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfRows(ui::TableView*, int) override { return 100; }
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath&) override
    {
        static const QString kId = QStringLiteral("cell");
        if (ui::TableViewCell* cell = table->dequeueReusableCell(kId))
            return cell;
        return new ui::TableViewCell(ui::TableViewCell::Style::Default, kId);
    }
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return 50; }
};

TestPageOneViewController::TestPageOneViewController(const QString& title)
    : MubixHDViewController(title)
{
}

TestPageOneViewController::~TestPageOneViewController() = default;

void TestPageOneViewController::viewDidLoad()
{
    ui::View* page = view();
    page->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    page->setBackgroundColor(Qt::white);
    m_pushButton = new ui::Button(QRectF(100, 100, 200, 200));
    m_pushButton->setTitle(title());
    m_pushButton->setTitleEdgeInsets(ui::EdgeInsets{0, 10, 0, 10});
    m_pushButton->setTitleColor(Qt::black);
    m_pushButton->setBackgroundColor(Qt::white);
    m_pushButton->setTag(10);
    m_pushButton->addTarget(ui::Control::TouchUpInside, [this] { testFun(); }, this);
    page->addSubview(m_pushButton);
    plainButton(QRectF(0, 400, 49, 50), QStringLiteral("网"))->setTag(11);
    m_rows = std::make_unique<Rows>();
    m_singerTable = new ui::TableView(QRectF(0, 300, 320, 370));
    m_singerTable->setDataSource(m_rows.get());
    m_singerTable->setDelegate(m_rows.get());
    page->addSubview(m_singerTable);
    m_singerTable->reloadData();
    m_playListButton = plainButton(QRectF(0, 0, 100, 72), QStringLiteral("播放列表"));
    m_playListButton->addTarget(ui::Control::TouchUpInside, [this] { ShowPlayList(); }, this);
    m_playViewButton = plainButton(QRectF(100, 0, 100, 72), QStringLiteral("播放页"));
    m_playViewButton->addTarget(ui::Control::TouchUpInside, [this] { ShowPlayView(); }, this);
}

ui::Button* TestPageOneViewController::plainButton(const QRectF& frame, const QString& title)
{
    auto* button = new ui::Button(frame);
    button->setTitle(title);
    button->setTitleColor(Qt::black);
    button->setBackgroundColor(Qt::white);
    view()->addSubview(button);
    return button;
}

void TestPageOneViewController::testFun()
{
    AppDelegate* app = AppDelegate::App();
    if (!app || !app->rootViewController())
        return;
    auto next = std::make_shared<TestPageOneViewController>(QStringLiteral("TestPageTwo"));
    next->view()->setBackgroundColor(Qt::gray);
    app->rootViewController()->pushViewController(next, true);
}

void TestPageOneViewController::ShowPlayList()
{
    ui::View* root = RootScreen::view();
    if (!root)
        return;
    PlayListViewHD* list = PlayListViewHD::SharePlayListViewHD();
    list->setFrame(QRectF(QPointF(0, 0), root->size()));
    root->addSubview(list);
}

void TestPageOneViewController::ShowPlayView()
{
    if (ui::View* root = RootScreen::view())
        MusicPlayViewHD::presentNew(root);
}

void TestPageOneViewController::relayoutPortrait()
{
    if (m_singerTable)
        m_singerTable->setFrame(0, 300, 320, 370);
}

void TestPageOneViewController::relayoutLanscape()
{
    if (m_singerTable)
        m_singerTable->setFrame(200, 200, 250, 250);
}
