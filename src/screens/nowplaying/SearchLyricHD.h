#pragma once

#include "lyrics/LyricSearchResponse.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/View.h"

#include <memory>
#include <optional>

namespace ui {
class Button;
class TableView;
class TextField;
} // namespace ui
class HDTipsView;
class OperationQueue;
class SearchLyricHDDelegate;
class SongImageLogicThread;

// The panel in which the user finds another lyric or singer picture for the playing song: a
// search page with singer and song fields, and beside it a result page listing the lyric
// candidates. It fetches only the candidate list; the chosen candidate or the found picture goes
// to its delegate.
class SearchLyricHD : public ui::View,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::TextFieldDelegate,
                      public SongImageLogicThreadDelegate {
    Q_OBJECT
public:
    static constexpr double kSlideSeconds = 0.25;

    explicit SearchLyricHD(const QRectF& frame);
    ~SearchLyricHD() override;

    void setDelegate(SearchLyricHDDelegate* delegate) { m_delegate = delegate; }
    QString singerText() const;
    void setSingerText(const QString& text);
    QString songText() const;
    void setSongText(const QString& text);

    // Empty the singer or the song field, as their clear buttons do.
    void SingerInputDelete();
    void SongerInputDelete();
    ui::TextField* singerTextField() const { return m_singerTextField; }
    ui::TextField* songTextField() const { return m_songTextField; }
    ui::View* singerInputBack() const { return m_singerInputBack; }
    ui::View* songInputBack() const { return m_songInputBack; }
    ui::Button* singerInputDel() const { return m_ingerInputDel; }
    ui::Button* songInputDel() const { return m_songInputDel; }

    void SearchLyricOnNet();
    void SearchHeadOnNet();
    void ConfirmLyric();
    void BackToSearch();
    void CloseEvent();
    int selectRow() const { return m_selectRow; }
    bool isShowingResults() const;
    // The bubble's text while it shows, and whether it shows the spinner of the busy state.
    QString tipText() const;
    bool tipShowsSpinner() const;
    // The plain busy state: the page takes no touches and the bubble says "正在搜索".
    void LockUserTouch();
    ui::TableView* resultTable() const { return m_resultTable; }

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;
    void textFieldDidBeginEditing(ui::TextField* field) override;
    void textFieldDidEndEditing(ui::TextField* field) override;
    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;

private:
    void updateClearButtons();
    void LockUserTouchWithMessage(const QString& text);
    void UnLockUserTouch();
    void UnLockUserTouchWithMessage(const QString& text);
    void handleReceiveLyric(const QByteArray& reply);
    void ChangeToLyricResult();

    ui::View* m_searchView;
    ui::View* m_singerInputBack;
    ui::View* m_songInputBack;
    ui::TextField* m_singerTextField;
    ui::TextField* m_songTextField;
    ui::Button* m_ingerInputDel;
    ui::Button* m_songInputDel;
    ui::View* m_lyricResultView;
    ui::TableView* m_resultTable;
    HDTipsView* m_tipsView;
    std::optional<LyricSearchResponse> m_lsr;
    int m_selectRow = -1;
    // Runs the search jobs; m_alive expires with the panel, so a late answer finds nothing.
    std::unique_ptr<OperationQueue> m_httpQueue;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::shared_ptr<SongImageLogicThread> m_songImgThread;
    SearchLyricHDDelegate* m_delegate = nullptr;
    quint64 m_tipGeneration = 0;
};
