#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <memory>

namespace ui {
class Button;
class TableView;
}

// A developer's page for trying the page stack by hand: a large button titled with the page's
// title pushes a grey "TestPageTwo" page, over a table of 100 empty rows. No screen opens it.
class TestPageOneViewController : public MubixHDViewController {
    Q_OBJECT
public:
    explicit TestPageOneViewController(const QString& title);
    ~TestPageOneViewController() override;

    ui::Button* pushButton() const { return m_pushButton; }
    ui::TableView* table() const { return m_singerTable; }
    void testFun();

    void relayoutPortrait() override;
    void relayoutLanscape() override;

protected:
    void viewDidLoad() override;

private:
    class Rows;
    ui::Button* m_pushButton = nullptr;
    ui::TableView* m_singerTable = nullptr;
    std::unique_ptr<Rows> m_rows;
};
