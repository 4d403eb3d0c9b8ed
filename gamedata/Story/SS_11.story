side 201 scene 11 about "외전: 원식의 마지막 손님. 20년 전, 그 택시에 탄 사람." price 3 unlock story 102

@music SORROW
@sound rain
@bg TAXI
@effect fade-in
2004년 10월 13일, 새벽 1시 50분. 월평FM 앞.
@voice VO_SS_11_02
원식 (12, stand): 손님, 어디로 모실까요?
우산도 없이 올라탄 여자는 라디오 대본을 품에 안고 있었다.
@effect recall
"등대산 송신탑이요. 두고 온 게 있어서요."
원식 (14, stand): 이 시간에요? 지금 거긴 아무도 없을 텐데.
@effect recall
"그러니까 가야 해요. 누가 차단기를 만지는 걸 봤거든요."
원식 (12, stand): ……그럼 내가 여기서 기다리리다. 금방 나와요.
@bg TOWER
@effect dark
여자는 웃으며 손을 흔들고 탑 안으로 들어갔다.
@sound thunder
@effect flicker
한 시간 뒤, 탑 꼭대기에서 불길이 솟았다.
원식 (11, stand): 그날 미터기는 끝내 꺾지 못했어. 그 요금은 아직도 내 주머니에 있지.
@effect fade-out
그래서 나는 지금도, 새벽 두 시면 월평FM 뒷문 앞에 차를 댄다.
