#include "webengine/page/PageScripts.h"

#include <QUrl>

namespace PageScripts {

QString markEarlierDocument(quint64 mark)
{
    return QStringLiteral("window.__varnelikEarlierThan = %1; 0").arg(mark);
}

QString loadProbe(quint64 mark)
{
    return QStringLiteral(
               "(function(){"
               "if (window.__varnelikEarlierThan === %1) return [0];"
               "var d = document, b = d.body, shown = false;"
               "if (b) {"
               " shown = !!b.querySelector('img,svg,canvas,video,iframe,object,embed,input,"
               "textarea,select,button');"
               " var w = d.createTreeWalker(b, NodeFilter.SHOW_TEXT), n;"
               " while (!shown && (n = w.nextNode()))"
               "  shown = /\\S/.test(n.data)"
               " && !/^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE)$/.test(n.parentNode.nodeName);"
               "}"
               "return [1, shown ? 1 : 0,"
               " d.documentElement ? d.documentElement.outerHTML.length : 0];"
               "})()")
        .arg(mark);
}

QString livenessProbe()
{
    return QStringLiteral("1");
}

QString endCheck(quint64 mark)
{
    return QStringLiteral("window.__varnelikEarlierThan === %1 ? %2"
                          " : document.documentElement.textContent.trim() === ''"
                          " && !document.querySelector('body *:not(pre)') ? %3 : %4")
        .arg(mark)
        .arg(EarlierDocument)
        .arg(EmptyDocument)
        .arg(NothingWrong);
}

QString bodyContent()
{
    return QStringLiteral("document.body ? document.body.innerText.trim().length"
                          " + document.body.children.length : 0");
}

QString warmUpDocument()
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\"></head>"
                          "<body><div style=\"visibility:hidden\"><h1>Глава первая</h1>"
                          "<p>Форма, кнопка, событие.</p></div>"
                          "<script>document.body.offsetHeight</script></body></html>");
}

QUrl warmUpBase(const QUrl &site)
{
    QUrl base = site;
    base.setPath(site.path() + QLatin1Char('/'));
    return base;
}

} // namespace PageScripts
