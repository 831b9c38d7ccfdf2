#pragma once

class LyricViewVlrAnalysis;

// Told on the main thread when the second parser's rows are ready (or emptied).
class LyricViewVlrAnalysisDelegate {
public:
    virtual ~LyricViewVlrAnalysisDelegate() = default;
    virtual void LyricViewVlrAnalysisFinish(LyricViewVlrAnalysis* analysis) = 0;
};
