// The help and about pages of every language, as the help viewer's page view shows them at the
// window's width: page after page from the top, to look for missing glyphs and cramped lines.
// "help-page-ja", "about-page-th", ...

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"
#include "ui/platform/WebView.h"
#include "ui/screens/pages/HtmlViewController.h"

#include <QAbstractButton>
#include <QFile>
#include <QScrollBar>

#include <memory>

namespace {

QString pagePath(const QString& code, const QString& name)
{
    return code == QLatin1String("en") ? QStringLiteral(":/Help/%1.html").arg(name)
                                       : QStringLiteral(":/Help/lang-%1/%2.html").arg(code, name);
}

void showPage(ui::scenes::SceneContext& ctx, const QString& code, const QString& name)
{
    using ui::platform::Screen;
    auto view = std::make_unique<ui::platform::WebView>(Screen::main());
    view->setGeometry(Screen::main()->rect());
    // Coloured as the help viewer colours its pages.
    ui::screens::HtmlViewController::applyPageColours(view.get());
    const QString path = pagePath(code, name);
    if (name == QLatin1String("about")) {
        // Filled in as the viewer fills them in.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QString html = QString::fromUtf8(file.readAll());
        html.replace(QLatin1String("!VERSION!"), QStringLiteral(VEILTEXT_VERSION))
            .replace(QLatin1String("!YEAR!"), QStringLiteral(VEILTEXT_BUILD_YEAR))
            .replace(QLatin1String("!PRO_ALG!"),
                     QStringLiteral("Threefish 1024bit, SHACAL-2 512bit, Tessaly C4 2048bit,"));
        view->loadHtml(html, QUrl(path));
    } else {
        view->load(QUrl(path));
    }
    view->show();
    view->raise();
    ctx.settle();
    QScrollBar* bar = view->verticalScrollBar();
    for (int n = 1;; ++n) {
        ctx.shot(QString::number(n));
        if (bar->value() >= bar->maximum() || n >= 30) {
            break;
        }
        bar->setValue(bar->value() + bar->pageStep());
    }
}

// One scene per page and language, registered at start-up.
[[maybe_unused]] const bool registered = [] {
    for (const QString& code : ui::platform::Localization::supportedLanguages()) {
        for (const char* name : {"help", "about"}) {
            const QString page = QLatin1String(name);
            const QByteArray scene = QStringLiteral("%1-page-%2").arg(page, code).toUtf8();
            ui::scenes::SceneRegistrar(scene.constData(),
                                       [code, page](ui::scenes::SceneContext& ctx) { showPage(ctx, code, page); });
        }
    }
    return true;
}();

}  // namespace

// The main screen's own texts in the language given with --lang, the tool bar shown: button
// titles must fit the phone's width.
VEILTEXT_SCENE("main-texts")
{
    ctx.settle();
    if (auto* more = ui::platform::Screen::main()->findChild<QAbstractButton*>(QStringLiteral("moreButton"))) {
        more->click();
    }
    ctx.settle();
    ctx.shot();
    for (int width : {320, 375}) {
        ctx.resize(width, 700);
        ctx.settle();
        ctx.shot(QString::number(width));
    }
}
