#pragma once

#include <QLabel>

#include "app/library_model/library.hpp"

namespace quorvane::ui {

// The line under the main window's toolbar that tells how far the library's
// index is while it reads transcripts ("Indexing recordings… 120 of 2,000"),
// so that a large library or one rebuilt after damage does not look empty or
// stuck. Hidden while no index synchronisation has transcripts to read.
class IndexProgressLine : public QLabel {
    Q_OBJECT

public:
    explicit IndexProgressLine(library::Library& library, QWidget* parent = nullptr);

    // The numbers in the default locale's form.
    static QString text(const library::Library::IndexProgress& progress);

private:
    void refresh();

    library::Library& library_;
};

}  // namespace quorvane::ui
