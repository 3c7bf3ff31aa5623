#include "kestrune/shared/download/download_log.hpp"

namespace kestrune {

const AppLogger& downloadLogger() {
    static const AppLogger instance("DownloadUtils");
    return instance;
}

}  // namespace kestrune
