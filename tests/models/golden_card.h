// One small card with CJK, an emoji, escapes, a character relying on its defaults and the new
// card's output module, and its compact and pretty texts written out by hand.
#pragma once

#include <string>

#include "models/card.h"

namespace velmora::test {

inline RpCard golden_card() {
  // Members not set below keep their defaults: player fields, custom UI, the dialogue summary,
  // custom variables and the cover image. All texts below write them as empty.
  RpCard c;
  c.version = "1.0.0";
  c.card_id = "c-1";
  c.card_name = "雾港\t\"Harbor\" 😀";
  c.created_at = "2024-01-02T03:04:05+00:00";
  c.last_saved_at = "2024-01-02T03:04:06.500+00:00";
  // The writer escapes the newline and the backslash but leaves `/` raw, while kGoldenSent spells
  // it `\/`.
  c.opening_message = "第一行\n第二行\\end/";
  c.base_prompt.blocks = {{"b1", "规则", "{{角色_姓名}}\x1b", 0}};
  // Fills characterId and name, sets personality, appearance, initialRelationship, avatar and
  // portrait to "", and leaves multiAnglePortraits empty, matching the key order in
  // kGoldenCompact.
  c.characters = {{"ch1", "新角色", "", "", "", "", "", {}}};
  // Fills moduleId, title, contentTemplate, defaultCollapsed, maxWords, isCustom and showInSidebar
  // in that order. kGoldenSent omits showInSidebar, which must then read as false.
  c.output_format.modules = {{"narrative", "正文叙述", "", false, 0, false, false}};
  c.output_format.order = {"narrative"};
  // Maps to enabled, stm {maxLength, maxCount, enableAiSummary, aiSummaryPrompt}, ltm, cm,
  // consolidationCycle and loadConfig {stmLoadCount, ltmLoadCount, cmLoadAll}, as in the texts
  // below.
  c.memory_system = {true, {200, 5, false, ""}, {500, false, ""}, {false, ""}, 5, {3, 5, true}};
  c.world_books = {{"w1", true, {"港口", "雾"}, {"user", "ai"}, "or", 50, false, "", "内容"}};
  // Maps to integrityCheck, aiDiagnosis, newGameResetStrategy and contextHistoryRounds.
  c.settings = {true, false, "full", 10};
  return c;
}

// The golden card as the interface would send it: the character has only its six required keys
// and the card has neither customVariables nor coverImage.
inline const std::string kGoldenSent =
    R"({"version":"1.0.0","cardId":"c-1","cardName":"雾港\t\"Harbor\" \ud83d\ude00","createdAt":"2024-01-02T03:04:05+00:00",)"
    R"("lastSavedAt":"2024-01-02T03:04:06.500+00:00","openingMessage":"第一行\n第二行\\end\/",)"
    R"("basePrompt":{"blocks":[{"blockId":"b1","blockName":"规则","content":"{{角色_姓名}}\u001B","order":0}]},)"
    R"("characters":[{"characterId":"ch1","name":"新角色","personality":"","appearance":"","initialRelationship":"","avatar":""}],)"
    R"("playerCustomFields":[],"outputFormat":{"modules":[{"moduleId":"narrative","title":"正文叙述","contentTemplate":"",)"
    R"("defaultCollapsed":false,"maxWords":0,"isCustom":false}],"order":["narrative"]},)"
    R"("memorySystem":{"enabled":true,"stm":{"maxLength":200,"maxCount":5,"enableAiSummary":false,"aiSummaryPrompt":""},)"
    R"("ltm":{"maxLength":500,"enableAiSummary":false,"aiSummaryPrompt":""},"cm":{"enableAiSummary":false,"aiSummaryPrompt":""},)"
    R"("consolidationCycle":5,"loadConfig":{"stmLoadCount":3,"ltmLoadCount":5,"cmLoadAll":true}},)"
    R"("worldBooks":[{"worldBookId":"w1","enabled":true,"keywords":["港口","雾"],"triggerAreas":["user","ai"],"mode":"or",)"
    R"("priority":50,"regexEnabled":false,"regexPattern":"","content":"内容"}],)"
    R"("customUi":{"detailedIntroHtml":"","customCss":"","customJs":""},)"
    R"("settings":{"integrityCheck":true,"aiDiagnosis":false,"newGameResetStrategy":"full","contextHistoryRounds":10},)"
    R"("recentDialogueSummary":[]})";

// Exactly what the compact record writer produces: declared member order, no whitespace, raw
// UTF-8. Its size() in bytes is the base of the column arithmetic in the error tests.
inline const std::string kGoldenCompact =
    R"({"version":"1.0.0","cardId":"c-1","cardName":"雾港\t\"Harbor\" 😀","createdAt":"2024-01-02T03:04:05+00:00",)"
    R"("lastSavedAt":"2024-01-02T03:04:06.500+00:00","openingMessage":"第一行\n第二行\\end/",)"
    R"("basePrompt":{"blocks":[{"blockId":"b1","blockName":"规则","content":"{{角色_姓名}}\u001b","order":0}]},)"
    R"("characters":[{"characterId":"ch1","name":"新角色","personality":"","appearance":"","initialRelationship":"","avatar":"",)"
    R"("portrait":"","multiAnglePortraits":[]}],)"
    R"("playerCustomFields":[],"outputFormat":{"modules":[{"moduleId":"narrative","title":"正文叙述","contentTemplate":"",)"
    R"("defaultCollapsed":false,"maxWords":0,"isCustom":false,"showInSidebar":false}],"order":["narrative"]},)"
    R"("memorySystem":{"enabled":true,"stm":{"maxLength":200,"maxCount":5,"enableAiSummary":false,"aiSummaryPrompt":""},)"
    R"("ltm":{"maxLength":500,"enableAiSummary":false,"aiSummaryPrompt":""},"cm":{"enableAiSummary":false,"aiSummaryPrompt":""},)"
    R"("consolidationCycle":5,"loadConfig":{"stmLoadCount":3,"ltmLoadCount":5,"cmLoadAll":true}},)"
    R"("worldBooks":[{"worldBookId":"w1","enabled":true,"keywords":["港口","雾"],"triggerAreas":["user","ai"],"mode":"or",)"
    R"("priority":50,"regexEnabled":false,"regexPattern":"","content":"内容"}],)"
    R"("customUi":{"detailedIntroHtml":"","customCss":"","customJs":""},)"
    R"("settings":{"integrityCheck":true,"aiDiagnosis":false,"newGameResetStrategy":"full","contextHistoryRounds":10},)"
    R"("recentDialogueSummary":[],"customVariables":[],"coverImage":""})";

// Exactly what both pretty writers produce for a card: two-space indents, `": "` between key and
// value, empty arrays as [], and the same member order as the compact text.
inline const std::string kGoldenPretty = R"({
  "version": "1.0.0",
  "cardId": "c-1",
  "cardName": "雾港\t\"Harbor\" 😀",
  "createdAt": "2024-01-02T03:04:05+00:00",
  "lastSavedAt": "2024-01-02T03:04:06.500+00:00",
  "openingMessage": "第一行\n第二行\\end/",
  "basePrompt": {
    "blocks": [
      {
        "blockId": "b1",
        "blockName": "规则",
        "content": "{{角色_姓名}}\u001b",
        "order": 0
      }
    ]
  },
  "characters": [
    {
      "characterId": "ch1",
      "name": "新角色",
      "personality": "",
      "appearance": "",
      "initialRelationship": "",
      "avatar": "",
      "portrait": "",
      "multiAnglePortraits": []
    }
  ],
  "playerCustomFields": [],
  "outputFormat": {
    "modules": [
      {
        "moduleId": "narrative",
        "title": "正文叙述",
        "contentTemplate": "",
        "defaultCollapsed": false,
        "maxWords": 0,
        "isCustom": false,
        "showInSidebar": false
      }
    ],
    "order": [
      "narrative"
    ]
  },
  "memorySystem": {
    "enabled": true,
    "stm": {
      "maxLength": 200,
      "maxCount": 5,
      "enableAiSummary": false,
      "aiSummaryPrompt": ""
    },
    "ltm": {
      "maxLength": 500,
      "enableAiSummary": false,
      "aiSummaryPrompt": ""
    },
    "cm": {
      "enableAiSummary": false,
      "aiSummaryPrompt": ""
    },
    "consolidationCycle": 5,
    "loadConfig": {
      "stmLoadCount": 3,
      "ltmLoadCount": 5,
      "cmLoadAll": true
    }
  },
  "worldBooks": [
    {
      "worldBookId": "w1",
      "enabled": true,
      "keywords": [
        "港口",
        "雾"
      ],
      "triggerAreas": [
        "user",
        "ai"
      ],
      "mode": "or",
      "priority": 50,
      "regexEnabled": false,
      "regexPattern": "",
      "content": "内容"
    }
  ],
  "customUi": {
    "detailedIntroHtml": "",
    "customCss": "",
    "customJs": ""
  },
  "settings": {
    "integrityCheck": true,
    "aiDiagnosis": false,
    "newGameResetStrategy": "full",
    "contextHistoryRounds": 10
  },
  "recentDialogueSummary": [],
  "customVariables": [],
  "coverImage": ""
})";

}  // namespace velmora::test
