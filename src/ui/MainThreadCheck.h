#pragma once

namespace ui {

// Views live on the main thread: a view changed from another thread races the painting and the
// window's own changes, and at the quit meets a window that is being destroyed. The view layer
// calls this where a view is made, changed or destroyed. Off the main thread it aborts when the
// environment variable MUBIX_VIEW_THREAD_CHECK is "abort" (every test executable sets it, so
// its children inherit it); otherwise it logs the first such call once and goes on.
void checkMainThread(const char* where);

} // namespace ui
