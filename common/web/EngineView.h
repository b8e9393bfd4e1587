#pragma once

// The browser engine's side of the page control, in a module of its own (libcoursewebengine.so,
// common/web/EngineView.cpp) that the page control loads with its first page: a program that never
// shows a page never loads the engine's libraries, whose loading would cost every start of it time
// and memory (under X11 the engine also asks for an OpenGL context at the application's start).
//
// The module's one entry (kMakeEngineViewSymbol, a MakeEngineView) makes the view of a control:
// a web view laid into the control's layout, which reports each completed navigation through
// completed. Only this interface crosses between the program and the module.

#include <QString>
#include <QWidget>
#include <functional>

namespace common {

class EngineView {
public:
    virtual ~EngineView() = default;

    // What PageControl's hooks ask for (common/web/PageControl.h).
    virtual void startLoading(const QString& fullName, const QString& packageFolder) = 0;
    virtual void setZoom(qreal zoom) = 0;
    virtual void setFollowsLinks(bool follows) = 0;
    virtual void withdrawPage() = 0;
    virtual void bringBackPage(const QString& fullName, const QString& packageFolder) = 0;
    // The control got the focus: the page takes it.
    virtual void takeFocus(Qt::FocusReason reason) = 0;
};

using MakeEngineView = EngineView* (*)(QWidget* control, std::function<void()> completed);
inline constexpr const char* kMakeEngineViewSymbol = "course_make_engine_view";
inline constexpr const char* kEngineModuleName = "libcoursewebengine.so";

} // namespace common
