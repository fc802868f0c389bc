/*
 * Shows a report's pages in one scrolled column, painting the visible ones from a small list of
 * finished images. The geometry hangs together: the zoom mode and the viewport give the scale, the
 * scale gives the page size in pixels, and that size plus the gap is the stride from one page top
 * to the next. Scroll ranges, the current page and painting are worked out from that stride, so
 * whatever changes the scale or the page count must update the scroll bars before it sets a
 * position. Page numbers are 1-based in the public calls and 0-based while painting.
 */
#include "ReportPageView.h"

#include "Report.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

// Keeps only the pointer, so the report must outlive its use here. The images have to go, since
// they are looked up by page number and size alone and those of the former report would match.
void ReportPageView::setReport(Report *report)
{
    m_report = report;
    m_pages = report ? report->pageCount() : 0;
    m_cache.clear();
    m_error.clear();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged();
}

void ReportPageView::pagesChanged(bool layoutEnded)
{
    const int pages = m_report ? m_report->pageCount() : 0;
    if (pages == m_pages && !layoutEnded)
        return;
    // True for any change in the count. During the layout the images stay valid and are kept; a
    // call that brings no new page has already returned and costs no repaint.
    const bool grew = pages != m_pages;
    m_pages = pages;
    if (layoutEnded)
        m_cache.clear();
    updateScrollBars();
    viewport()->update();
    if (grew)
        emit currentPageChanged();
}

void ReportPageView::setMessage(const QString &message)
{
    m_message = message;
    viewport()->update();
}

void ReportPageView::setZoomMode(ZoomMode mode)
{
    // Read before the mode changes: the scroll position only means a page together with the stride
    // it was set for.
    const int page = currentPage();
    m_mode = mode;
    m_cache.clear();
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
}

void ReportPageView::setZoomFactor(double factor)
{
    // Set first, because setZoomMode() works out the new ranges from it.
    m_factor = factor;
    setZoomMode(CustomZoom);
}

double ReportPageView::scale() const
{
    if (!m_report)
        return 1.0;
    const QSizeF sheet = m_report->layoutPageSize();
    const double fitWidth = (viewport()->width() - 2.0 * kGap) / sheet.width();
    switch (m_mode) {
    // The lower limit keeps the scale positive when the viewport is narrower than its two gaps.
    case FitToWidth: return qMax(0.05, fitWidth);
    case FitInView: return qMax(0.05, qMin(fitWidth, (viewport()->height() - 2.0 * kGap) / sheet.height()));
    case CustomZoom: break;
    }
    // At 96 logical dots per inch a factor of 1.0 gives 96 / 300 = 0.32 view pixels per layout
    // pixel.
    return m_factor * logicalDpiX() / 300.0;
}

QSize ReportPageView::pagePixels() const
{
    if (!m_report)
        return {};
    const QSizeF sheet = m_report->layoutPageSize() * scale();
    return {qMax(1, qRound(sheet.width())), qMax(1, qRound(sheet.height()))};
}

void ReportPageView::updateScrollBars()
{
    const QSize page = pagePixels();
    // One gap stands above the first page and one follows each page. Three pages with a stride of
    // 1000 take 3012 pixels, so a viewport 600 high scrolls from 0 to 2412.
    const int total = m_pages > 0 ? m_pages * pageStride() + kGap : 0;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, total - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, qMax(0, page.width() + 2 * kGap - viewport()->width()));
}

int ReportPageView::currentPage() const
{
    if (m_pages == 0)
        return 0;
    // At the very bottom the middle of the view can still lie on an earlier page when several
    // pages fit. A maximum of 0 means nothing scrolls, and then the bottom says nothing about the
    // page.
    if (verticalScrollBar()->value() >= verticalScrollBar()->maximum() && verticalScrollBar()->maximum() > 0)
        return m_pages;
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    // With a stride of 1000, a position of 800 and a viewport 600 high, the middle is 1100 and the
    // page is 2.
    return qBound(1, middle / qMax(1, pageStride()) + 1, m_pages);
}

void ReportPageView::setCurrentPage(int page)
{
    if (m_pages == 0)
        return;
    page = qBound(1, page, m_pages);
    verticalScrollBar()->setValue((page - 1) * pageStride());
    // Emitted here as well because a position that does not change moves no scroll bar and so
    // reaches no scrollContentsBy().
    emit currentPageChanged();
}

// Takes a 0-based page and needs a report to be set. The reference points into the list and is to
// be used at once, since a later call may drop that image.
const QImage &ReportPageView::pageImage(int page)
{
    const QSize size = pagePixels();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        // The size is compared too: a resize in a fit mode changes it without clearing the list.
        if (it->page == page && it->image.size() == size) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().image;
        }
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is moved into the list.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double s = scale();
        painter.scale(s, s);
        // Translated after scaling, so the origin is given in layout units.
        painter.translate(m_report->layoutPageOrigin());
        try {
            m_report->drawPage(painter, page);
        } catch (const std::exception &e) {
            // A page that cannot be drawn says so on the page; the viewer stays usable.
            m_error = QString::fromUtf8(e.what());
            // Back to image pixels, so that the text is not shrunk by the page scale. The image
            // with the message is kept like any other, which saves a new attempt at each repaint.
            painter.resetTransform();
            painter.drawText(image.rect().adjusted(10, 10, -10, -10), Qt::TextWordWrap, m_error);
        }
    }
    ++m_drawn;
    m_cache.push_front({page, std::move(image)});
    while (m_cache.size() > kImagesKept)
        m_cache.pop_back();
    return m_cache.front().image;
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_report || m_pages == 0) {
        if (!m_message.isEmpty()) {
            painter.setPen(palette().color(QPalette::BrightText));
            painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    const QSize size = pagePixels();
    const int stride = pageStride();
    const int top = verticalScrollBar()->value();
    // A page narrower than the view is centred; a wider one starts at the gap and moves with the
    // horizontal bar.
    const int left = qMax(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    // Skips the pages above the view without a loop: at 2500 with a stride of 1000, 2488 / 1000
    // starts at index 2, the third page.
    const int first = qMax(0, (top - kGap) / stride);
    for (int p = first; p < m_pages; ++p) {
        const int y = kGap + p * stride - top;
        if (y > viewport()->height())
            break;
        const QRect target(QPoint(left, y), size);
        if (!target.intersects(event->rect()))
            continue;
        painter.drawImage(target.topLeft(), pageImage(p));
        painter.setPen(palette().color(QPalette::Shadow));
        // Grown by one pixel to the left and top so the frame runs just outside the image.
        painter.drawRect(target.adjusted(-1, -1, 0, 0));
    }
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // In the fit modes the stride follows the viewport, so the old offset no longer fits the
    // pages. A custom zoom keeps its stride and its offset.
    if (page > 0 && m_mode != CustomZoom)
        setCurrentPage(page);
}

void ReportPageView::scrollContentsBy(int, int)
{
    // Painting reads both bars, so a repaint is all a scroll needs. The signal below also goes out
    // when the page stays the same.
    viewport()->update();
    emit currentPageChanged();
}
