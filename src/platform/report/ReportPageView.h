#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <list>

class Report;

// The pages of a laid-out report, one under the other, as the viewer shows them. Only
// the pages in view are drawn, each into an image kept for a few pages at most, so the
// time to show the first page and the memory held do not grow with the report's length.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ZoomMode { FitToWidth, FitInView, CustomZoom };

    explicit ReportPageView(QWidget *parent = nullptr);

    // The report shown, laid out or being laid out; nullptr shows nothing.
    void setReport(Report *report);
    int pageCount() const { return m_pages; }
    // More pages were laid out; once the layout has ended, the pages drawn before are
    // drawn again (their page count was not known yet).
    void pagesChanged(bool layoutEnded);
    // Said in the middle of the view while no page is there yet.
    void setMessage(const QString &message);

    void setZoomMode(ZoomMode mode);
    void setZoomFactor(double factor);   // 1.0: the page at its real size on the screen
    ZoomMode zoomMode() const { return m_mode; }
    double zoomFactor() const { return m_factor; }

    int currentPage() const;   // 1-based; the page across the middle of the view
    void setCurrentPage(int page);

    // Pages drawn so far and images held now (for checks that only the pages in view are
    // drawn).
    int pagesDrawn() const { return m_drawn; }
    int imagesHeld() const { return int(m_cache.size()); }

signals:
    void currentPageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double scale() const;   // view pixels per layout pixel
    QSize pagePixels() const;
    int pageStride() const { return pagePixels().height() + kGap; }
    const QImage &pageImage(int page);
    void updateScrollBars();

    static constexpr int kGap = 12;
    static constexpr size_t kImagesKept = 4;
    struct Cached
    {
        int page;
        QImage image;
    };
    Report *m_report = nullptr;
    int m_pages = 0;
    ZoomMode m_mode = FitToWidth;
    double m_factor = 1.0;
    std::list<Cached> m_cache;   // most recently used first
    int m_drawn = 0;
    QString m_error;
    QString m_message;
};
