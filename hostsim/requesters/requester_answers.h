// What the ready-made requesters share: a queue of answers from the control
// interface, scripted answer steps, the record of what was asked, and
// bounded copies of the plug-in's 16-bit texts.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/control.h"
#include "hostsim/gui_input.h"
#include "hostsim/text16.h"

// Answers queued through the control interface and the questions asked,
// under one lock: what every ready-made requester keeps.
template <class Answer, class Question>
class AnswerQueue {
public:
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.clear();
        questions_.clear();
    }
    void queue(const Answer& answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(answer);
    }
    std::vector<Question> questions() {
        std::lock_guard<std::mutex> lock(mutex_);
        return questions_;
    }
    // Records the question and takes the next queued answer; false when
    // none is queued.
    bool askQueued(const Question& question, Answer* answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        questions_.push_back(question);
        return popAnswer(answer);
    }
    // Takes the next queued answer without recording a question.
    bool takeQueued(Answer* answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        return popAnswer(answer);
    }
    // Changes the newest question (callers that fill it in step by step).
    template <class Change>
    void changeQuestion(size_t index, Change change) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < questions_.size()) change(questions_[index]);
    }
    size_t record(const Question& question) {
        std::lock_guard<std::mutex> lock(mutex_);
        questions_.push_back(question);
        return questions_.size() - 1;
    }

private:
    bool popAnswer(Answer* answer) {
        if (answers_.empty()) return false;
        *answer = answers_.front();
        answers_.pop_front();
        return true;
    }

    std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<Question> questions_;
};

// An answer queue whose requester also takes scripted answer steps of its
// kind when nothing is queued.
template <class Answer, class Question>
class RequesterAnswers : public AnswerQueue<Answer, Question> {
public:
    RequesterAnswers(HsRequesterAnswer::Kind kind, Answer HsRequesterAnswer::*member, const char* name)
        : kind_(kind), member_(member), name_(name) {}

    // Records the question and takes the next answer: a queued one, else a
    // scripted step of this requester's kind. False: nobody answers.
    bool ask(const Question& question, Answer* answer) {
        this->record(question);
        return take(answer);
    }
    // Takes the next answer without recording a question.
    bool take(Answer* answer) {
        if (this->takeQueued(answer)) return true;
        HsRequesterAnswer scripted;
        if (!takeRequesterAnswer(kind_, name_, &scripted)) return false;
        *answer = scripted.*member_;
        return true;
    }

private:
    HsRequesterAnswer::Kind kind_;
    Answer HsRequesterAnswer::*member_;
    const char* name_;
};

// A 16-bit text of the plug-in's, read up to `limit` characters, as UTF-8.
inline std::string boundedUtf16ToUtf8(const char16_t* text, size_t limit) {
    if (!text) return "";
    std::u16string copy;
    for (size_t i = 0; i < limit && text[i]; ++i) copy.push_back(text[i]);
    return utf16ToUtf8(copy.c_str());
}

// Writes a UTF-8 text into a 16-bit buffer of `length` characters and a NUL,
// cutting what does not fit (never half a surrogate pair).
inline void writeBoundedUtf16(const std::string& text, char16_t* buffer, size_t length) {
    std::u16string wide = utf8ToUtf16(text);
    size_t count = std::min(wide.size(), length);
    if (count > 0 && count < wide.size() && wide[count - 1] >= 0xD800 && wide[count - 1] < 0xDC00) --count;
    for (size_t i = 0; i < count; ++i) buffer[i] = wide[i];
    buffer[count] = 0;
}
