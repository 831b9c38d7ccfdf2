#include "share/WeiboTextCount.h"

#include "foundation/CodePage.h"

int WeiboTextCount::count(const QString& text)
{
    const auto bytes = CodePage::encode(text, CodePage::kGb18030);
    // A character without a GB 18030 form (none in practice) counts as its UTF-8 bytes.
    const qsizetype n = bytes ? bytes->size() : text.toUtf8().size();
    return int((n + 1) / 2);
}

int WeiboTextCount::limitForLink(const QString& link)
{
    const int u = count(link);
    const int room = u <= 140 ? 10 : u - 130;
    return 140 - room;
}
