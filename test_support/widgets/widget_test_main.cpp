#include "test_support/widgets/widget_application.hpp"

int main(int argc, char** argv) { return test_support::widgets::runWidgetTests(argc, argv); }
