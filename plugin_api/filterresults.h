#pragma once

#include <vector>

#include <QString>
#include <QtPlugin>

// What a line detector found on the slice it was handed, for the host to
// show beside the picture. Coordinates are those of that slice: x along its
// width, y along its height, sample (x, y) covering the square [x, x + 1) x
// [y, y + 1).
struct DetectedSegment {
  double x1 = 0, y1 = 0;  // where the segment starts
  double x2 = 0, y2 = 0;  // where it ends, its length away
  double length = 0;      // as the lengths file holds it
  double angle = 0;       // in degrees, as the angles file holds it
  int region = 0;         // the group of the region it was found in
};

// A histogram as its result file holds it: each bin's lower edge and count.
struct DetectedHistogram {
  std::vector<int> edges;
  std::vector<int> counts;
};

struct DetectionResults {
  int width = 0, height = 0;  // of the slice the segments lie on
  std::vector<DetectedSegment> segments;
  DetectedHistogram lengths, angles;
  QString folder;  // where the result files were written
};

// A second interface a filter library may answer beside FilterInterface:
// what its last run found. The host asks for it after a run that completed.
class FilterResultsInterface {
 public:
  virtual ~FilterResultsInterface() = default;
  // False when the last run did not complete or detected nothing.
  virtual bool lastResults(DetectionResults* results) const = 0;
};

#define OSMAVU_FILTER_RESULTS_IID "es.osmavu.PlugAndPaint.FilterResults/1.0"
Q_DECLARE_INTERFACE(FilterResultsInterface, OSMAVU_FILTER_RESULTS_IID)
